#!/bin/sh
# Prints which source folders include which, from the #include "folder/..."
# lines of every .h and .cpp, and checks them against the dependency rule:
#
#   app -> gfx -> player <- platform
#
# player/ includes only itself; gfx/ reads player/ and the embedded
# resources; analysis/ simulates and marks paths over the rules; platform/
# sees of the core only player/seams.h; sound/ plays over the platform
# contract; app/ puts them together. The instruments' libraries: outputs/
# (the files the tools write) stands alone, key_script/ reads the rules'
# key codes. The programs (trace/, lab/, bench/) sit on top and may include
# anything but tools/, which holds generators and developer scripts: only
# tools/ and tests/ include it.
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
    analysis) echo "player gfx res key_script" ;;
    outputs) echo "" ;;
    key_script) echo "player outputs" ;;
    platform) echo "player/seams.h" ;;
    sound) echo "platform res" ;;
    app) echo "gfx player platform sound res" ;;
    *) echo "*" ;;  # any folder; tools/ is refused below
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
    printf '%-10s -> %s\n' "$from" "$(echo "$targets" | cut -d/ -f1 | sort -u | tr '\n' ' ')"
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
            grep -Hn "^#include \"$target\"" $files | sed "s|^|include rule broken: |" >&2
            broken=1
        fi
    done
done
exit $broken
