#!/bin/sh
# Prints which parts of the tree include which, from the #include "..."
# lines of every .h and .cpp, and checks them against the dependency rule.
# A part is a folder under game/, lib/, platform/ or programs/ (game/player,
# lib/sim, platform/sdl, programs/lab), or another top folder (sound, bench,
# tests, tools).
#
#   game/       the rules, the drawing and the frame sequence: the standard
#               library only, and inside game/ the arrows
#               frame -> gfx -> player, gfx -> res
#   platform/   the contract and its backends; of the core it sees only
#               game/player/seams.h
#   sound/      over the platform contract and the resources
#   lib/        the libraries the programs share, over game/ and each other:
#               lib/files stands alone, lib/keys reads the rules' key codes
#               and writes through lib/files, lib/cli stands alone, lib/sim
#               simulates and draws nothing (lib/pictures draws over it)
#   programs/   one folder per program: any part but another program
#   bench/, tests/  anything; only tests/ and tools/ include tools/
#
# Usage: tools/include-graph.sh [source root]. Exit 1 when an include
# breaks the rule, naming the file and the line.
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"

# The part a path is in: two levels under the layered folders, one elsewhere.
part_of() {
    case $1 in
    game/*/* | lib/*/* | platform/*/* | programs/*/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "$1" | cut -d/ -f1 ;;
    esac
}

# What a part may include besides itself: parts, or single files.
allowed() {
    case $1 in
    game/player | game/res) echo "" ;;
    game/gfx) echo "game/player game/res" ;;
    game/frame) echo "game/gfx game/player game/res" ;;
    game/*) echo "game/player" ;;
    platform | platform/*) echo "platform game/player/seams.h" ;;
    sound) echo "platform/platform.h game/res" ;;
    lib/files | lib/cli) echo "" ;;
    lib/keys) echo "game/player lib/files" ;;
    lib/tuning) echo "game/player" ;;
    lib/sim) echo "game lib/keys lib/files lib/tuning" ;;
    lib/*) echo "game lib" ;;
    programs/*) echo "game lib platform sound" ;;
    tools) echo "game lib" ;;
    *) echo "*" ;; # bench, tests: anything but tools/ (refused below)
    esac
}

# Every source file with its part, one "part file" per line; build folders
# are not ours to check.
listing=$(find . -path './build*' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print |
    sed 's|^\./||' | sort | awk -F/ '
    $1 ~ /^(game|lib|platform|programs)$/ && NF > 2 { print $1 "/" $2, $0; next }
    { print $1, $0 }')
parts=$(echo "$listing" | cut -d' ' -f1 | sort -u)

broken=0
for from in $parts; do
    mine=$(echo "$listing" | awk -v p="$from" '$1 == p { print $2 }')
    [ -n "$mine" ] || continue
    # Paths this part includes, other than its own.
    targets=$(grep -ho '^#include "[a-z_0-9]*/[^"]*"' $mine | sed 's/#include "\(.*\)"/\1/' |
        grep -v "^$from/" | sort -u || true)
    printf '%-18s -> %s\n' "$from" \
        "$(for t in $targets; do part_of "$t"; done | sort -u | tr '\n' ' ')"
    rule=$(allowed "$from")
    for target in $targets; do
        ok=0
        [ "$rule" = "*" ] && ok=1
        for a in $([ "$rule" = "*" ] || echo "$rule"); do
            case $target in
            "$a" | "$a"/*) ok=1 ;;
            esac
        done
        # Generators and developer scripts are no library.
        case $from/$target in
        tools/* | tests/*) ;;
        */tools/*) ok=0 ;;
        esac
        if [ $ok = 0 ]; then
            grep -Hn "^#include \"$target\"" $mine | sed "s|^|include rule broken: |" >&2
            broken=1
        fi
    done
done
exit $broken
