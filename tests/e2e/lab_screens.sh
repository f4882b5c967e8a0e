#!/bin/bash
# The lab in full screen on the common screens, each an X server of its own
# (Xvfb) with a window manager: on 16:9 (1280x720, 1366x768, 1600x900,
# 1920x1080), 16:10 (1280x800, 1440x900, 1920x1200) and 4:3 (1024x768,
# 1600x1200) the stage fills at least 90 % of the screen's height and the
# panel's font is drawn at 2 or more screen pixels per font pixel (and,
# without an audio device, the lab says it runs silent). Both are
# measured on the screen: the stage's lit rows in a band at its left edge
# (the strip under it is black), and the height of the panel's first line
# of text.
#
# usage: lab_screens.sh KESTREL_LAB OUT_DIR [WAY]
# WAY: "surface" (the window's own pixels, scaled by our own code; the
# default) or "renderer" (SDL's renderer, through a target texture).
set -u

lab=$1
out=$2
case ${3:-surface} in
    surface) unset KESTREL_PRESENT ;;
    renderer) export KESTREL_PRESENT=renderer ;;
    *) echo "unknown way $3" >&2; exit 2 ;;
esac

FIRST_FRAME_TIMEOUT=20
SETTLE_TIMEOUT=10
EXIT_TIMEOUT=5

# The lab's canvas (programs/lab/layout.h): the 512 by 448 stage at its top left; the
# panel's first line at (520, 6), 10 canvas pixels high (a 5-pixel font at
# 2 canvas pixels a font pixel). Its width is the layout's: 848 where the
# screen is 16:9, 768 on 16:10 (a narrower panel), 648 on 4:3 (one column).
CANVAS_HEIGHT=480
STAGE_HEIGHT=448
LIT_ROWS=432
LINE_LEFT=520
LINE_TOP=6
LINE_WIDTH=120  # inside the narrow panel too
LINE_HEIGHT=10

rm -rf "$out"
mkdir -p "$out"
labPid=""
serverPid=""
wmPid=""
. "$(dirname "$0")/x_server.sh"

stopAll() {
    for pid in $labPid $wmPid $serverPid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $labPid $wmPid $serverPid; do
        wait "$pid" 2>/dev/null
    done
    labPid=""
    wmPid=""
    serverPid=""
}
trap stopAll EXIT
trap 'exit 2' INT TERM

printf '90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n' >"$out/route.keys"

# The bounding box (WxH+X+Y, within it and one pixel of black around it)
# of what is not black in the part $2 (WxH+X+Y) of picture $1.
litBox() {
    convert "$1" -crop "$2" +repage -bordercolor black -border 1 -fuzz 8% -format '%@' info: \
        2>/dev/null
}

for screen in 1280x720:848 1366x768:848 1600x900:848 1920x1080:848 \
    1280x800:768 1440x900:768 1920x1200:768 1024x768:648 1600x1200:648; do
    size=${screen%:*}
    CANVAS_WIDTH=${screen#*:}
    screenWidth=${size%x*}
    screenHeight=${size#*x}
    name=screen-$size
    startXvfb "$size" "$name"
    serverPid=$xServerPid
    startWindowManager "$name" openbox --sm-disable
    # The first runs with no audio device at all: it plays on, silent.
    audio=dummy
    [ "$size" = 1280x720 ] && audio=no-such-driver
    SDL_AUDIODRIVER=$audio "$lab" --pause-at 110 "$out/route.keys" >"$out/$name.out" 2>"$out/$name.err" &
    labPid=$!
    windowId=""
    limit=$(($(nowMs) + FIRST_FRAME_TIMEOUT * 1000))
    while [ -z "$windowId" ] && [ "$(nowMs)" -lt "$limit" ] && kill -0 "$labPid" 2>/dev/null; do
        windowId=$(xdotool search --onlyvisible --name '^kestrel-lab$' 2>/dev/null | head -n 1)
        sleep 0.1
    done
    if [ -z "$windowId" ]; then
        fail "$size: the lab's window did not appear: $(head -c 300 "$out/$name.err")"
        stopAll
        continue
    fi
    timeout 5 xdotool windowactivate --sync "$windowId" >/dev/null 2>&1
    xdotool key F11
    filled=""
    limit=$(($(nowMs) + SETTLE_TIMEOUT * 1000))
    while [ "$(nowMs)" -lt "$limit" ]; do
        read -r width height < <(xwininfo -id "$windowId" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
        [ "$width" = "$screenWidth" ] && [ "$height" = "$screenHeight" ] && filled=yes && break
        sleep 0.1
    done
    if [ -z "$filled" ]; then
        fail "$size: F11 did not make the window cover the screen (${width}x${height})"
        stopAll
        continue
    fi
    # Where the canvas lands: as large as fits, its aspect kept, centred
    # (PlacePicture's arithmetic).
    placedWidth=$screenWidth
    placedHeight=$((screenWidth * CANVAS_HEIGHT / CANVAS_WIDTH))
    if [ "$placedHeight" -gt "$screenHeight" ]; then
        placedHeight=$screenHeight
        placedWidth=$((screenHeight * CANVAS_WIDTH / CANVAS_HEIGHT))
    fi
    left=$(((screenWidth - placedWidth) / 2))
    top=$(((screenHeight - placedHeight) / 2))
    # The band: the stage's left 4 canvas pixels, down through the strip
    # under it to the canvas's bottom.
    band="$((4 * placedWidth / CANVAS_WIDTH))x${placedHeight}+$((left + placedWidth / CANVAS_WIDTH))+$top"
    lineX=$((left + LINE_LEFT * placedWidth / CANVAS_WIDTH))
    lineY=$((top + (LINE_TOP - 3) * placedHeight / CANVAS_HEIGHT))
    lineBox="$((LINE_WIDTH * placedWidth / CANVAS_WIDTH))x$(((LINE_HEIGHT + 5) * placedHeight / CANVAS_HEIGHT))+$lineX+$lineY"
    # Measured until two captures a moment apart agree and the stage's rows
    # start at the canvas's top: the window has settled at its new size.
    stage=""
    glyph=""
    last=""
    limit=$(($(nowMs) + SETTLE_TIMEOUT * 1000))
    while [ "$(nowMs)" -lt "$limit" ]; do
        sleep 0.3
        import -window root "$out/$name.png" 2>/dev/null || continue
        stageBox=$(litBox "$out/$name.png" "$band")
        glyphBox=$(litBox "$out/$name.png" "$lineBox")
        now="$stageBox $glyphBox"
        if [ "$now" = "$last" ] && [ -n "$stageBox" ] && [ "${stageBox##*+}" -le 2 ]; then
            lit=${stageBox#*x}
            lit=${lit%%+*}
            glyph=${glyphBox#*x}
            glyph=${glyph%%+*}
            break
        fi
        last=$now
    done
    # The stage area's last 16 rows lie below the stage map, black: the
    # lit rows are 432 of its 448.
    [ -n "$glyph" ] && stage=$((lit * STAGE_HEIGHT / LIT_ROWS))
    stagePercent=$(awk -v s="${stage:-0}" -v h="$screenHeight" 'BEGIN { printf "%.1f", 100 * s / h }')
    # A smoothed edge may add a row above and below the letters' 5 font rows.
    fontPixel=$(awk -v g="${glyph:-0}" 'BEGIN { printf "%.2f", (g - 2) / 5 }')
    if [ -n "$stage" ] && [ "$stage" -ge $((screenHeight * 9 / 10)) ]; then
        pass "$size full screen, the canvas ${CANVAS_WIDTH}x$CANVAS_HEIGHT: the stage is $stage of $screenHeight rows high ($stagePercent %)"
    else
        fail "$size full screen: the stage is ${stage:-?} of $screenHeight rows high ($stagePercent %), less than 90 %"
    fi
    if [ -n "$glyph" ] && [ $((glyph - 2)) -ge 10 ]; then
        pass "$size full screen: the panel's letters are $glyph rows high, at least $fontPixel screen pixels a font pixel"
    else
        fail "$size full screen: the panel's letters are ${glyph:-?} rows high (at least $fontPixel screen pixels a font pixel), less than 2"
    fi
    xdotool key Escape
    waitForExit labPid "$EXIT_TIMEOUT"
    [ "$code" = 0 ] || fail "$size: Escape gave exit code $code"
    if [ "$audio" != dummy ]; then
        if grep -q 'the lab runs silent' "$out/$name.err" && ! grep -q SDL_AUDIODRIVER "$out/$name.err"; then
            pass "with no audio device: $(grep 'runs silent' "$out/$name.err")"
        else
            fail "with no audio device the lab said: $(head -c 300 "$out/$name.err")"
        fi
    fi
    stopAll
done

if [ "$failures" != 0 ]; then
    echo "$failures check(s) failed; captures and logs in $out"
    exit 1
fi
exit 0
