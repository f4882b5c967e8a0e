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
    mkdir -p "$tree/tools" "$tree/player" "$tree/$(dirname "$1")"
    printf '#pragma once\n' >"$tree/tools/synth.h"
    printf '#pragma once\n' >"$tree/player/player.h"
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

check lab/lab.cpp tools/synth.h fail
check trace/trace_main.cpp tools/synth.h fail
check bench/bench.cpp tools/synth.h fail
check key_script/frame_keys.h tools/synth.h fail
check analysis/reach.cpp tools/synth.h fail
check tests/core/a_test.cpp tools/synth.h pass
check tools/artgen.cpp tools/synth.h pass
check lab/lab.cpp player/player.h pass
check outputs/png_writer.cpp player/player.h fail
check analysis/reach.cpp lab/lab.h fail
exit $failed
