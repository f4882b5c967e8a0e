#!/bin/sh
# Prints which source folders include which, from the #include "folder/..."
# lines of every .h and .cpp, and checks them against the dependency rule:
#
#   app -> gfx -> player <- platform
#
# player/ includes only itself; gfx/ reads player/ and the embedded
# resources; analysis/ simulates and marks paths over the rules; platform/
# sees of the core only player/seams.h; sound/ plays over the platform
# contract; app/ puts them together. Tools, tests and other programs sit on
# top and may include anything.
#
# Usage: tools/include-graph.sh [source root]. Exit 1 when an include
# breaks the rule, naming the file and the line.
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"

# Folders each folder may include, besides itself.
allowed() {
    case $1 in
    player) echo "" ;;
    res) echo "" ;;
    gfx) echo "player res" ;;
    analysis) echo "player gfx res" ;;
    platform) echo "player/seams.h" ;;
    sound) echo "platform res" ;;
    app) echo "gfx player platform sound res" ;;
    *) echo "*" ;;
    esac
}

# Top folders that hold sources; build folders are not ours to check.
folders=$(for d in */; do
    d=${d%/}
    case $d in build*) continue ;; esac
    [ -n "$(find "$d" -name '*.h' -o -name '*.cpp' | head -n 1)" ] && echo "$d"
done)

broken=0
for from in $folders; do
    files=$(find "$from" -name '*.h' -o -name '*.cpp' | sort)
    [ -n "$files" ] || continue
    # folder/path pairs this folder includes, other than itself.
    targets=$(grep -ho '^#include "[a-z_]*/[^"]*"' $files | sed 's/#include "\(.*\)"/\1/' |
        grep -v "^$from/" | sort -u || true)
    printf '%-9s -> %s\n' "$from" "$(echo "$targets" | cut -d/ -f1 | sort -u | tr '\n' ' ')"
    rule=$(allowed "$from")
    [ "$rule" = "*" ] && continue
    for target in $targets; do
        ok=0
        for a in $rule; do
            case $target in
            "$a" | "$a"/*) ok=1 ;;
            esac
        done
        if [ $ok = 0 ]; then
            grep -n "^#include \"$target\"" $files | sed "s|^|include rule broken: |" >&2
            broken=1
        fi
    done
done
exit $broken
