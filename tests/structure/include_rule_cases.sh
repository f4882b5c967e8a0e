#!/bin/sh
# The include rule on small trees of its own: each case puts one include at
# line 2 of one file and expects the rule to pass, or to fail naming that
# file and line and nothing else.
#
# Usage: tests/structure/include_rule_cases.sh tools/include-graph.sh
set -eu
rule=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# FILE INCLUDE EXPECTED (pass or fail)
check() {
    tree=$work/tree
    rm -rf "$tree"
    mkdir -p "$tree/tools" "$tree/game/player" "$tree/$(dirname "$1")"
    printf '#pragma once\n' >"$tree/tools/synth.h"
    printf '#pragma once\n' >"$tree/game/player/player.h"
    printf '// a file of %s\n#include "%s"\n' "$(dirname "$1")" "$2" >>"$tree/$1"
    status=0
    sh "$rule" "$tree" >"$work/out" 2>"$work/err" || status=$?
    want_err=""
    [ "$3" = fail ] && want_err="include rule broken: $1:2:#include \"$2\""
    got_err=$(cat "$work/err")
    if { [ "$3" = pass ] && [ $status != 0 ]; } || { [ "$3" = fail ] && [ $status != 1 ]; } ||
        [ "$got_err" != "$want_err" ]; then
        echo "FAIL: $1 including $2: expected $3, exit $status, said: $got_err"
        failed=1
    else
        echo "ok: $1 including $2: $3"
    fi
}

# Generators and developer scripts are no library.
check programs/lab/lab.cpp tools/synth.h fail
check programs/trace/trace_main.cpp tools/synth.h fail
check bench/bench.cpp tools/synth.h fail
check lib/keys/frame_keys.h tools/synth.h fail
check lib/sim/reach.cpp tools/synth.h fail
check tests/core/a_test.cpp tools/synth.h pass
check tools/artgen.cpp tools/synth.h pass
# Programs use libraries and the game, never another program.
check programs/lab/lab.cpp game/player/player.h pass
check programs/lab/lab.cpp lib/sim/reach.h pass
check programs/route/route_main.cpp programs/trace/options.h fail
check programs/lab/lab.cpp programs/kestrel/startup.h fail
# Libraries never include programs, and lib/files stands alone.
check lib/sim/reach.cpp programs/lab/lab.h fail
check lib/pictures/path_marks.cpp lib/sim/reach.h pass
check lib/sim/standing_change.h lib/pictures/path_marks.h fail
check lib/files/png_writer.cpp game/player/player.h fail
# game/ sees only the standard library, and inside it the arrows point down.
check game/gfx/display.cpp platform/platform.h fail
check game/player/rules.cpp lib/keys/frame_keys.h fail
check game/player/rules.cpp game/gfx/display.h fail
check game/frame/frame_sequence.cpp game/gfx/display.h pass
# The platform sees of the core only the seams.
check platform/sdl/window.cpp game/player/seams.h pass
check platform/sdl/window.cpp game/player/player.h fail
check platform/platform.h game/gfx/display.h fail
check platform/sdl/window.cpp programs/lab/lab.h fail
check sound/sound.cpp platform/platform.h pass
check sound/sound.cpp game/player/player.h fail
exit $failed
