#!/bin/sh
# Fails when a picture in docs/ is not what the code draws now: every
# picture is made again from its script (tools/docs-pictures.sh) and
# compared with the committed one pixel for pixel, the GIF frame by frame,
# the SVG byte for byte.
# `make docs-pictures` writes them anew.
#
# usage: check_pictures.sh SOURCE_DIR BUILD_DIR OUT_DIR
set -u

source=$1
build=$2
out=$3
rm -rf "$out"
mkdir -p "$out/made" "$out/frames"
if ! sh "$source/tools/docs-pictures.sh" "$build" "$out/made"; then
    echo "FAIL: tools/docs-pictures.sh did not run"
    exit 1
fi

failures=0
# The count of pixels that differ between two pictures of one size.
differing() {
    compare -metric AE "$1" "$2" null: 2>&1
}
for committed in "$source"/docs/*.png "$source"/docs/*.gif "$source"/docs/*.svg; do
    name=$(basename "$committed")
    made="$out/made/$name"
    if [ ! -f "$made" ]; then
        echo "FAIL: docs/$name is made by no script in tools/docs-pictures.sh"
        failures=$((failures + 1))
        continue
    fi
    case "$name" in
    *.svg)
        # A drawing in text: the same bytes, or it is not what the code draws.
        if cmp -s "$committed" "$made"; then
            echo "ok: docs/$name"
        else
            echo "FAIL: docs/$name differs from what the code draws now (make docs-pictures)"
            failures=$((failures + 1))
        fi
        continue
        ;;
    *.gif)
        convert "$committed" -coalesce "$out/frames/committed-%04d.png"
        convert "$made" -coalesce "$out/frames/made-%04d.png"
        frames=$(ls "$out/frames" | grep -c '^committed-')
        madeFrames=$(ls "$out/frames" | grep -c '^made-')
        pairs="$frames:$madeFrames"
        ;;
    *)
        pairs=""
        ;;
    esac
    if [ -n "$pairs" ]; then
        if [ "$frames" != "$madeFrames" ]; then
            echo "FAIL: docs/$name has $frames frames, the code draws $madeFrames"
            failures=$((failures + 1))
        else
            bad=0
            for f in "$out"/frames/committed-*.png; do
                m="$out/frames/made-${f##*committed-}"
                [ "$(identify -format '%wx%h' "$f")" = "$(identify -format '%wx%h' "$m")" ] &&
                    [ "$(differing "$f" "$m")" = 0 ] || bad=$((bad + 1))
            done
            if [ "$bad" != 0 ]; then
                echo "FAIL: docs/$name: $bad of $frames frames differ from what the code draws now (make docs-pictures)"
                failures=$((failures + 1))
            else
                echo "ok: docs/$name, $frames frames"
            fi
        fi
        rm -f "$out"/frames/*.png
        continue
    fi
    committedSize=$(identify -format '%wx%h' "$committed")
    madeSize=$(identify -format '%wx%h' "$made")
    if [ "$committedSize" != "$madeSize" ]; then
        echo "FAIL: docs/$name is $committedSize, the code draws $madeSize (make docs-pictures)"
        failures=$((failures + 1))
    elif [ "$(differing "$committed" "$made")" != 0 ]; then
        echo "FAIL: docs/$name: $(differing "$committed" "$made") pixels differ from what the code draws now (make docs-pictures)"
        failures=$((failures + 1))
    else
        echo "ok: docs/$name"
    fi
done
for made in "$out"/made/*; do
    [ -f "$source/docs/$(basename "$made")" ] ||
        { echo "FAIL: $(basename "$made") is made but not in docs/"; failures=$((failures + 1)); }
done
[ "$failures" = 0 ]
