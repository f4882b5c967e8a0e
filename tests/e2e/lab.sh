#!/bin/bash
# The lab in a real window on its own X server (Xvfb) with a window manager:
# opened paused at a frame of a script with its drawings off, the stage area
# of the window, scaled back, is the trace tool's picture of that frame pixel
# for pixel; each drawing shows when toggled and goes when toggled again, F7
# (the game's overlay hidden) too, so the stage area is the frame only while
# the overlay is shown; a step forward and back are the frames after and at;
# a click and a drag on the timeline show the frame under the pointer, and
# in the layouts for a 4:3 window and a tall and narrow one too, where the
# stage area is the frame as well;
# F9 saves a script that the trace tool replays to the same CSV; F11 fills
# the screen and F11 again gives the frame pixel for pixel; Escape ends it
# with exit code 0, and so does closing the window; a window sized past what
# the renderer draws is sized back; the X server's end is one kestrel-lab line.
# Every way out (Escape, the close request, SIGINT, SIGTERM, SIGHUP) writes
# the takes played to the recovery file the lab names; killed with SIGKILL
# during play, the lab's last autosave brings the take back (kestrel-lab
# --recover) at the frame it names, and that frame is the trace tool's.
# The input grid (E): a click toggles a key, a drag lets go of a run, a drag
# on the frame numbers selects and S holds a key over it, Z undoes, in the
# wide and the 4:3 layouts, each edit saved and shown as the trace tool
# plays it; killed after the edits, the recovery file has every version.
# --commands in a window ends after its last line, what it saved written, or
# at a bad line with exit code 2 and nothing written.
#
# usage: lab.sh KESTREL_LAB KESTREL_TRACE OUT_DIR [WAY]
# WAY: how the canvas is shown, "surface" (the window's own pixels, the
# choice on Xvfb; the default) or "renderer" (asked for with KESTREL_PRESENT).
set -u

lab=$1
trace=$2
out=$3
case ${4:-surface} in
    surface) unset KESTREL_PRESENT ;;
    renderer) export KESTREL_PRESENT=renderer ;;
    *) echo "unknown way $4" >&2; exit 2 ;;
esac

# One frame is 1/60 s; these are hang guards, generous for a loaded CI
# machine: on two busy cores the lab under Wine took over 5 s to end after
# the 32760-square window (the exit's time is printed either way).
FIRST_FRAME_TIMEOUT=20
SETTLE_TIMEOUT=10
EXIT_TIMEOUT=30

# The lab's canvas in the layout the window opens with: the 512 by 448 stage
# area at its left, the panel and the legends beside, the timeline under it.
CANVAS_WIDTH=848
CANVAS_HEIGHT=480
STAGE_WIDTH=512
STAGE_HEIGHT=448

rm -rf "$out"
mkdir -p "$out"
labPid=""
serverPid=""
wmPid=""
. "$(dirname "$0")/x_server.sh"

cleanup() {
    for pid in $labPid $wmPid $serverPid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $labPid $wmPid $serverPid; do
        wait "$pid" 2>/dev/null
    done
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# --- The X server and the window manager -----------------------------------

startXvfb 1920x1200 lab
serverPid=$xServerPid
echo "X server on $DISPLAY"
startWindowManager lab openbox --sm-disable

# --- The frames the trace tool composes ----------------------------------------

# A run, a jump over the wall, the ladder: paused in the air at FRAME.
printf '# run, jump over the wall\n90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n' >"$out/route.keys"
FRAME=110
"$trace" --shot "$FRAME:$out/trace-$FRAME.png" --shot "$((FRAME + 1)):$out/trace-$((FRAME + 1)).png" \
    "$out/route.keys" >"$out/route.csv" || fail "kestrel-trace could not run the route"
for f in "$FRAME" "$((FRAME + 1))"; do
    convert "$out/trace-$f.png" -crop "${STAGE_WIDTH}x${STAGE_HEIGHT}+64+16" +repage \
        "$out/expected-$f.png"
done

# --- Helpers ----------------------------------------------------------------

windowId=""

# The lab's window: its id in windowId, once it is mapped.
findWindow() {
    local limit=$(($(nowMs) + FIRST_FRAME_TIMEOUT * 1000))
    windowId=""
    while [ -z "$windowId" ]; do
        windowId=$(xdotool search --onlyvisible --name '^kestrel-lab$' 2>/dev/null | head -n 1)
        [ -n "$windowId" ] && break
        if [ "$(nowMs)" -gt "$limit" ] || ! kill -0 "$labPid" 2>/dev/null; then
            return 1
        fi
        sleep 0.1
    done
    return 0
}

# Captures the window and reduces its stage area to 512x448 in $1; sets
# scale to the whole scale the canvas is shown at.
capture() {
    local width height left top
    read -r width height < <(xwininfo -id "$windowId" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    [ -n "$width" ] || return 1
    scale=$((width / CANVAS_WIDTH < height / CANVAS_HEIGHT ? width / CANVAS_WIDTH : height / CANVAS_HEIGHT))
    [ "$scale" -ge 1 ] || return 1
    left=$(((width - CANVAS_WIDTH * scale) / 2))
    top=$(((height - CANVAS_HEIGHT * scale) / 2))
    windowSize="${width}x${height}"
    import -window "$windowId" "$out/window.png" 2>/dev/null &&
        convert "$out/window.png" -crop "$((STAGE_WIDTH * scale))x$((STAGE_HEIGHT * scale))+${left}+${top}" \
            +repage -sample "${STAGE_WIDTH}x${STAGE_HEIGHT}" "$1"
}

# Waits until the stage area equals ($2 = same) or differs from ($2 = other)
# the picture $1, for at most $3 seconds; the last capture stays in $4.
waitForStage() {
    waitForCapture "$1" "$2" "$3" "$4" "$labPid"
}

press() {
    timeout 5 xdotool windowactivate --sync "$windowId" >/dev/null 2>&1
    xdotool key "$@"
}

# --- Paused at a frame, drawings off -------------------------------------------

expected="$out/expected-$FRAME.png"
started=$(nowMs)
# In $out: a recovery file goes to the working folder.
(cd "$out" && KESTREL_SOUND=off exec "$lab" --pause-at "$FRAME" --save "$out/saved.keys" \
    "$out/route.keys") >"$out/lab.out" 2>"$out/lab.err" &
labPid=$!
if ! findWindow; then
    fail "the lab's window did not appear"
    cat "$out/lab.err"
    exit 1
fi
if waitForStage "$expected" same "$FIRST_FRAME_TIMEOUT" "$out/paused.png"; then
    pass "paused at frame $FRAME, window $windowSize at scale $scale: the stage area scaled back equals kestrel-trace --shot $FRAME, 0 of $((STAGE_WIDTH * STAGE_HEIGHT)) pixels differ ($(($(nowMs) - started)) ms after start)"
    [ "$scale" = 2 ] && pass "the window opened at 2x where it fits" ||
        fail "the window opened at scale $scale, expected 2 on a 1920x1200 screen"
else
    fail "paused at frame $FRAME: the stage area is not kestrel-trace's frame"
fi

# --- Each drawing shows when on and leaves no trace when off ----------------------

for toggle in F1:help F2:probes F3:trail F4:reach F5:grid F7:overlay-hidden; do
    key=${toggle%%:*}
    name=${toggle#*:}
    press "$key"
    if waitForStage "$expected" other "$SETTLE_TIMEOUT" "$out/drawing-$name.png"; then
        press "$key"
        if waitForStage "$expected" same "$SETTLE_TIMEOUT" "$out/drawing-$name-off.png"; then
            pass "$key shows the $name over the stage ($(differing "$out/drawing-$name.png" "$expected") pixels) and takes it away again"
        else
            fail "$key twice: the $name is still there"
        fi
    else
        fail "$key: the $name does not appear"
    fi
done

# --- A step forward and back ---------------------------------------------------------

press period
if waitForStage "$out/expected-$((FRAME + 1)).png" same "$SETTLE_TIMEOUT" "$out/stepped.png"; then
    pass "'.' shows frame $((FRAME + 1)) as kestrel-trace composes it"
else
    fail "'.' does not show frame $((FRAME + 1))"
fi
press comma
if waitForStage "$expected" same "$SETTLE_TIMEOUT" "$out/stepped-back.png"; then
    pass "',' shows frame $FRAME again"
else
    fail "',' does not show frame $FRAME again"
fi

# --- The pointer on the timeline ------------------------------------------------------

# Window point of canvas pixel ($1, $2), in pointX and pointY.
canvasPoint() {
    local width height s
    read -r width height < <(xwininfo -id "$windowId" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    s=$((width / CANVAS_WIDTH < height / CANVAS_HEIGHT ? width / CANVAS_WIDTH : height / CANVAS_HEIGHT))
    pointX=$(((width - CANVAS_WIDTH * s) / 2 + $1 * s + s / 2))
    pointY=$(((height - CANVAS_HEIGHT * s) / 2 + $2 * s + s / 2))
}

# The timeline's track runs from canvas x 8 over 496 pixels for the
# route's 235 frames; its bar is at canvas y 451 to 459.
timelineX() {
    echo $((8 + ($1 * 495 + 117) / 235))
}
canvasPoint "$(timelineX $((FRAME + 1)))" $((STAGE_HEIGHT + 6))
timeout 5 xdotool windowactivate --sync "$windowId" >/dev/null 2>&1
xdotool mousemove --window "$windowId" "$pointX" "$pointY" click 1
if waitForStage "$out/expected-$((FRAME + 1)).png" same "$SETTLE_TIMEOUT" "$out/clicked.png"; then
    pass "a click on the timeline where frame $((FRAME + 1)) is shows it"
else
    fail "a click on the timeline does not show frame $((FRAME + 1))"
fi
canvasPoint "$(timelineX 20)" $((STAGE_HEIGHT + 6))
xdotool mousemove --window "$windowId" "$pointX" "$pointY" mousedown 1
canvasPoint "$(timelineX "$FRAME")" $((STAGE_HEIGHT + 40))  # below the timeline: still dragging
xdotool mousemove --window "$windowId" "$((pointX - 7))" "$pointY" sleep 0.1 \
    mousemove --window "$windowId" "$pointX" "$pointY" sleep 0.1 mouseup 1
if waitForStage "$expected" same "$SETTLE_TIMEOUT" "$out/dragged.png"; then
    pass "a drag along the timeline to where frame $FRAME is shows it"
else
    fail "a drag along the timeline does not end on frame $FRAME"
fi

# --- F9 saves a script that replays to the same CSV -------------------------------------

press F9
for _ in $(seq 100); do
    [ -s "$out/saved.keys" ] && break
    sleep 0.1
done
if [ -s "$out/saved.keys" ]; then
    # The shown take is the whole route.
    if "$trace" --expect "$out/route.csv" "$out/saved.keys" >"$out/saved-expect.txt" 2>&1; then
        pass "F9 saved the shown take in $(grep -vc '^#' "$out/saved.keys") lines; kestrel-trace --expect: they replay to the route's CSV exactly"
    else
        fail "the saved script does not replay to the CSV of the play:"
        cat "$out/saved-expect.txt"
    fi
else
    fail "F9 wrote no script"
fi

# --- F11: full screen and back ------------------------------------------------------

press F11
filled=""
for _ in $(seq 100); do
    capture "$out/full.png" && [ "$windowSize" = 1920x1200 ] && filled=yes && break
    sleep 0.1
done
# 1920x1200 takes the canvas at 2.26: a whole scale of 2 would give the
# stage less than 90 % of that, so it is scaled sharp, and no longer pixel
# for pixel (tests/e2e/lab_screens.sh measures it on the common screens).
if [ -n "$filled" ]; then
    pass "F11 fills the 1920x1200 screen"
else
    fail "F11: the window is $windowSize, not the whole screen"
fi
press F11
if waitForStage "$expected" same "$SETTLE_TIMEOUT" "$out/windowed-again.png"; then
    pass "F11 again: back in the window, the stage area is the frame pixel for pixel (scale $scale)"
else
    fail "F11 again: the stage area is not the frame"
fi

# --- The layouts for narrower windows -----------------------------------------------

# Sized to twice the 4:3 layout's canvas (648x480: one column beside the
# stage), the window shows it at 2x; sized tall and narrow (512x960: the
# panels under the timeline), at 1x. In both the stage area is the frame
# pixel for pixel, and a click on the timeline shows the frame under it.
for layout in 648x480:2 512x960:1; do
    CANVAS_WIDTH=${layout%%x*}
    CANVAS_HEIGHT=${layout#*x}
    CANVAS_HEIGHT=${CANVAS_HEIGHT%:*}
    s=${layout#*:}
    xdotool windowsize "$windowId" $((CANVAS_WIDTH * s)) $((CANVAS_HEIGHT * s))
    if waitForStage "$expected" same "$SETTLE_TIMEOUT" "$out/layout-$CANVAS_WIDTH.png" &&
        [ "$windowSize" = "$((CANVAS_WIDTH * s))x$((CANVAS_HEIGHT * s))" ]; then
        pass "window $windowSize, the canvas ${CANVAS_WIDTH}x$CANVAS_HEIGHT at scale $scale: the stage area is the frame pixel for pixel"
    else
        fail "window ${windowSize:-?}, the canvas ${CANVAS_WIDTH}x$CANVAS_HEIGHT: the stage area is not the frame"
    fi
    canvasPoint "$(timelineX $((FRAME + 1)))" $((STAGE_HEIGHT + 6))
    timeout 5 xdotool windowactivate --sync "$windowId" >/dev/null 2>&1
    xdotool mousemove --window "$windowId" "$pointX" "$pointY" click 1
    if waitForStage "$out/expected-$((FRAME + 1)).png" same "$SETTLE_TIMEOUT" "$out/layout-$CANVAS_WIDTH-clicked.png"; then
        pass "the canvas ${CANVAS_WIDTH}x$CANVAS_HEIGHT: a click on the timeline where frame $((FRAME + 1)) is shows it"
    else
        fail "the canvas ${CANVAS_WIDTH}x$CANVAS_HEIGHT: a click on the timeline does not show frame $((FRAME + 1))"
    fi
    canvasPoint "$(timelineX "$FRAME")" $((STAGE_HEIGHT + 6))
    xdotool mousemove --window "$windowId" "$pointX" "$pointY" click 1
    waitForStage "$expected" same "$SETTLE_TIMEOUT" "$out/layout-$CANVAS_WIDTH-back.png" ||
        fail "the canvas ${CANVAS_WIDTH}x$CANVAS_HEIGHT: a click on the timeline does not show frame $FRAME again"
done
CANVAS_WIDTH=848
CANVAS_HEIGHT=480

press Escape
waitForExit labPid "$EXIT_TIMEOUT"
[ "$code" = 0 ] && pass "Escape ends the lab with exit code 0" || fail "Escape: exit code $code, expected 0"

# The window manager's close request (Openbox's Alt+F4).
(cd "$out" && KESTREL_SOUND=off exec "$lab") >"$out/close.out" 2>"$out/close.err" &
labPid=$!
if findWindow; then
    press alt+F4
    waitForExit labPid "$EXIT_TIMEOUT"
    [ "$code" = 0 ] && pass "closing the window ends the lab with exit code 0" ||
        fail "close request: exit code $code, expected 0"
else
    fail "close request: the lab's window did not appear"
fi

# --- A window larger than the renderer can draw ------------------------------------

# Sized 32760 pixels square, past what X11 requests can carry: the lab sizes
# it back to what the renderer draws (16384 at most) and goes on; sized to
# twice the canvas, the stage area is the frame again.
(cd "$out" && KESTREL_SOUND=off exec "$lab" --pause-at "$FRAME" "$out/route.keys") \
    >"$out/huge.out" 2>"$out/huge.err" &
labPid=$!
if findWindow; then
    xdotool windowsize "$windowId" 32760 32760
    sleep 2
    read -r hugeWidth hugeHeight < <(xwininfo -id "$windowId" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    if kill -0 "$labPid" 2>/dev/null && [ "${hugeWidth:-0}" -le 16384 ] && [ "${hugeHeight:-0}" -le 16384 ]; then
        pass "a window sized 32760 square is sized back to ${hugeWidth}x${hugeHeight}, and the lab goes on"
    elif [ "${KESTREL_E2E_UNDER_WINE:-}" = 1 ] && kill -0 "$labPid" 2>/dev/null; then
        # Wine hands the program a window no larger than about the screen
        # (1604x985 on 1600x1000), whatever the X window's size: it cannot
        # size back what it never sees.
        pass "a window sized 32760 square (under Wine): the lab goes on; the X window stays ${hugeWidth:-?}x${hugeHeight:-?}"
    else
        fail "a window sized 32760 square: the lab $(kill -0 "$labPid" 2>/dev/null && echo runs || echo ended), window ${hugeWidth:-?}x${hugeHeight:-?}: $(head -c 300 "$out/huge.err")"
    fi
    xdotool windowsize "$windowId" $((CANVAS_WIDTH * 2)) $((CANVAS_HEIGHT * 2))
    if waitForStage "$expected" same "$SETTLE_TIMEOUT" "$out/huge-back.png"; then
        pass "sized back to twice the canvas, the stage area is the frame (scale $scale)"
    else
        fail "sized back to twice the canvas, the stage area is not the frame"
    fi
    press Escape
    waitForExit labPid "$EXIT_TIMEOUT"
    [ "$code" = 0 ] || fail "after the large window, Escape gave exit code $code, expected 0"
else
    fail "large window: the lab's window did not appear"
fi

# --- The input grid: clicks and drags in two layouts ------------------------------------

# The grid (E) lies over the stage area's top while the character is low:
# its columns from canvas x 44, 8 pixels a frame from frame 1; the frame
# numbers' row from y 4, the lanes (left right up down x) from y 26, 12
# pixels each. Each edit is a new take; F9 saves the shown one, which the
# trace tool replays to the CSV of the keys the edits should give, and with
# the grid off the stage area is that script's frame; killed with SIGKILL,
# the lab's recovery file brings back every version.
gridX() { echo $((44 + ($1 - 1) * 8 + 3)); }
gridLaneY() { echo $((26 + $1 * 12 + 5)); }
dir="$out/grid"
mkdir -p "$dir"
# Checks that F9 saves the keys of script $2 (named $1), the stage then
# (grid off) being its frame $3.
expectSaved() {
    local name=$1 keys=$2 frame=$3
    printf "$keys" >"$dir/$name.keys"
    "$trace" --shot "$frame:$dir/$name-full.png" "$dir/$name.keys" >"$dir/$name.csv" &&
        convert "$dir/$name-full.png" -crop "${STAGE_WIDTH}x${STAGE_HEIGHT}+64+16" +repage \
            "$dir/$name-expected.png"
    rm -f "$dir/saved.keys"
    press F9
    for _ in $(seq 100); do
        [ -s "$dir/saved.keys" ] && break
        sleep 0.1
    done
    if "$trace" --expect "$dir/$name.csv" "$dir/saved.keys" >"$dir/$name-expect.txt" 2>&1; then
        pass "grid, $name: the take saved is the edited keys, replayed by kestrel-trace to their CSV"
    else
        fail "grid, $name: the take saved is not the edited keys:"
        cat "$dir/$name-expect.txt" "$dir/saved.keys"
    fi
    press e
    if waitForStage "$dir/$name-expected.png" same "$SETTLE_TIMEOUT" "$dir/$name-stage.png"; then
        pass "grid, $name: with the grid off the stage area is frame $frame of the edited keys"
    else
        fail "grid, $name: the stage area is not frame $frame of the edited keys"
    fi
    press e
}
(cd "$dir" && SDL_AUDIODRIVER=dummy exec "$lab" --pause-at 30 --save "$dir/saved.keys" \
    "$out/route.keys") >"$dir/lab.out" 2>"$dir/lab.err" &
labPid=$!
"$trace" --shot "30:$dir/route-30-full.png" "$out/route.keys" >/dev/null &&
    convert "$dir/route-30-full.png" -crop "${STAGE_WIDTH}x${STAGE_HEIGHT}+64+16" +repage \
        "$dir/route-30.png"
if findWindow && waitForStage "$dir/route-30.png" same "$FIRST_FRAME_TIMEOUT" "$dir/opened.png"; then
    press e
    waitForStage "$dir/route-30.png" other "$SETTLE_TIMEOUT" "$dir/grid-on.png" ||
        fail "grid: E does not show the grid"
    # A click: X at frame 30.
    canvasPoint "$(gridX 30)" "$(gridLaneY 4)"
    timeout 5 xdotool windowactivate --sync "$windowId" >/dev/null 2>&1
    xdotool mousemove --window "$windowId" "$pointX" "$pointY" click 1
    expectSaved click '29 RIGHT\n1 X RIGHT\n60 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n' 30
    # A drag from a held cell of RIGHT at frame 25 to frame 34: let go there.
    canvasPoint "$(gridX 25)" "$(gridLaneY 1)"
    xdotool mousemove --window "$windowId" "$pointX" "$pointY" mousedown 1
    canvasPoint "$(gridX 34)" "$(gridLaneY 1)"
    xdotool mousemove --window "$windowId" "$((pointX - 20))" "$((pointY + 30))" sleep 0.1 \
        mousemove --window "$windowId" "$pointX" "$pointY" sleep 0.1 mouseup 1
    expectSaved drag '24 RIGHT\n5 -\n1 X\n4 -\n56 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n' 30
    # The 4:3 layout at 2x: the grid keeps its place on the stage area.
    CANVAS_WIDTH=648
    xdotool windowsize "$windowId" $((CANVAS_WIDTH * 2)) $((CANVAS_HEIGHT * 2))
    press e
    waitForStage "$dir/drag-expected.png" same "$SETTLE_TIMEOUT" "$dir/narrow.png" ||
        fail "grid: the 4:3 layout's stage area is not the frame"
    press e
    canvasPoint "$(gridX 40)" "$(gridLaneY 4)"
    timeout 5 xdotool windowactivate --sync "$windowId" >/dev/null 2>&1
    xdotool mousemove --window "$windowId" "$pointX" "$pointY" click 1
    expectSaved narrow-click \
        '24 RIGHT\n5 -\n1 X\n4 -\n5 RIGHT\n1 X RIGHT\n50 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n' 30
    # A drag on the frame numbers selects 50 to 54 and shows 50; S holds the
    # cursor's lane (X, the last clicked) over them.
    canvasPoint "$(gridX 50)" 8
    xdotool mousemove --window "$windowId" "$pointX" "$pointY" mousedown 1
    canvasPoint "$(gridX 54)" 8
    xdotool mousemove --window "$windowId" "$pointX" "$pointY" sleep 0.1 mouseup 1
    sleep 0.3
    press s
    expectSaved selection \
        '24 RIGHT\n5 -\n1 X\n4 -\n5 RIGHT\n1 X RIGHT\n9 RIGHT\n5 X RIGHT\n36 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n' 50
    # Z: the take before the selection's edit again.
    press z
    expectSaved undo \
        '24 RIGHT\n5 -\n1 X\n4 -\n5 RIGHT\n1 X RIGHT\n50 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n' 50
    CANVAS_WIDTH=848
    # Killed once the autosave holds the versions no save holds (the last
    # F9 holds take 4): --recover brings each back, as the trace tool
    # replays it.
    limit=$(($(nowMs) + 20000))
    while ! { [ "$(cat "$dir"/lab-recovery-*.keys 2>/dev/null | grep -c '^# take [235]:')" = 3 ] &&
        ! grep -q '^# take 4:' "$dir"/lab-recovery-*.keys; } && [ "$(nowMs)" -lt "$limit" ]; do
        sleep 0.1
    done
    kill -KILL "$labPid"
    wait "$labPid" 2>/dev/null
    labPid=""
    recovery=$(ls "$dir"/lab-recovery-*.keys 2>/dev/null | head -n 1)
    versions=0
    for version in 2:click 3:drag 5:selection; do
        printf 'take %s\nsave %s\n' "${version%%:*}" "$dir/recovered-${version#*:}.keys" >"$dir/recover.cmd"
        if [ -n "$recovery" ] && "$lab" --headless --recover "$recovery" --commands "$dir/recover.cmd" \
            >/dev/null 2>"$dir/recover.err" &&
            "$trace" --expect "$dir/${version#*:}.csv" "$dir/recovered-${version#*:}.keys" >/dev/null 2>&1; then
            versions=$((versions + 1))
        else
            fail "grid, SIGKILL: take ${version%%:*} (${version#*:}) is not in the recovery file as it was: $(cat "$dir/recover.err")"
        fi
    done
    [ "$versions" = 3 ] && "$trace" --expect "$dir/narrow-click.csv" "$dir/saved.keys" >/dev/null 2>&1 &&
        pass "grid, SIGKILL after the edits: --recover brings back every version no save holds (takes 2, 3 and 5), each the edited keys; take 4 is in its save"
else
    fail "grid: the lab's window did not appear"
fi

# --- Commands in the window ---------------------------------------------------------

# --commands in a window: a frame each, then the end with exit code 0, what
# they saved written; a bad line: exit code 2 and nothing written.
dir="$out/commands"
mkdir -p "$dir"
# The Windows build writes no PNG: there a shot is refused as a bad line.
printf 'seek 100\ntoggle x 95\nsave %s\n' "$dir/edited.keys" >"$dir/good.cmd"
[ "${KESTREL_E2E_UNDER_WINE:-}" = 1 ] || printf 'shot %s\n' "$dir/edited.png" >>"$dir/good.cmd"
(cd "$dir" && SDL_AUDIODRIVER=dummy exec "$lab" --commands "$dir/good.cmd" "$out/route.keys") \
    >"$dir/good.out" 2>"$dir/good.err" &
labPid=$!
waitForExit labPid "$EXIT_TIMEOUT"
printf '90 RIGHT\n1 -\n3 X RIGHT\n1 RIGHT\n26 X RIGHT\n24 RIGHT\n60 -\n30 UP\n' >"$dir/expected.keys"
"$trace" --shot "100:$dir/expected.png" "$dir/expected.keys" >"$dir/expected.csv"
if [ "$code" = 0 ] && "$trace" --expect "$dir/expected.csv" "$dir/edited.keys" >/dev/null 2>&1 &&
    { [ "${KESTREL_E2E_UNDER_WINE:-}" = 1 ] || cmp -s "$dir/edited.png" "$dir/expected.png"; }; then
    pass "--commands in a window: exit code 0, the edited take saved and its shot (but under Wine) kestrel-trace's"
else
    fail "--commands in a window: exit code $code: $(head -c 300 "$dir/good.err")"
fi
printf 'save %s\nseek 999\n' "$dir/never.keys" >"$dir/bad.cmd"
(cd "$dir" && SDL_AUDIODRIVER=dummy exec "$lab" --commands "$dir/bad.cmd" "$out/route.keys") \
    >"$dir/bad.out" 2>"$dir/bad.err" &
labPid=$!
waitForExit labPid "$EXIT_TIMEOUT"
if [ "$code" = 2 ] && [ ! -e "$dir/never.keys" ] && grep -q "line 2: frame 999 is past" "$dir/bad.err"; then
    pass "--commands in a window, a bad line: exit code 2, $(cat "$dir/bad.err"), nothing saved"
else
    fail "--commands in a window, a bad line: exit code $code: $(head -c 300 "$dir/bad.err")"
fi
labPid=""

# --- Every way out keeps the takes ----------------------------------------------------

# The recovery file in folder $1: its path in recovery, and the frame, x, y
# and state its "shown:" line names in shownFrame, shownX, shownY and
# shownState.
readRecovery() {
    recovery=$(ls "$1"/lab-recovery-*.keys 2>/dev/null | head -n 1)
    shownFrame=""
    [ -n "$recovery" ] || return 1
    read -r shownFrame shownX shownY shownState < <(sed -n \
        's/^# shown: take [0-9]*, frame \([0-9]*\), x \([^,]*\), y \([^,]*\), state \([0-9]*\) .*/\1 \2 \3 \4/p' \
        "$recovery")
    [ -n "$shownFrame" ]
}

ways="Escape close INT TERM HUP"
# Under Wine SIGTERM and SIGHUP end the process at once: Windows has no
# such signals to hand the program (its console's close is the way there).
# Nor does Wine hand a SIGINT to a GUI program as Ctrl-C, which it does for
# console programs only (the game's test types Ctrl-C into a Wine console).
[ "${KESTREL_E2E_UNDER_WINE:-}" = 1 ] && ways="Escape close"
for way in $ways; do
    dir="$out/exit-$way"
    mkdir -p "$dir"
    (cd "$dir" && KESTREL_SOUND=off exec "$lab") >"$dir/lab.out" 2>"$dir/lab.err" &
    labPid=$!
    if ! findWindow; then
        fail "$way: the lab's window did not appear"
        continue
    fi
    # With no script the take starts at the first game key: one held until
    # an autosave has frames of it (a loaded machine may take a while to
    # hand the window the key) gives it frames to keep.
    timeout 5 xdotool windowactivate --sync "$windowId" >/dev/null 2>&1
    xdotool keydown l
    limit=$(($(nowMs) + 20000))
    while ! { readRecovery "$dir" && [ "$shownFrame" -ge 1 ]; } && [ "$(nowMs)" -lt "$limit" ]; do
        sleep 0.1
    done
    sleep 0.5
    xdotool keyup l
    case $way in
        Escape) press Escape ;;
        close) press alt+F4 ;;
        *) kill -"$way" "$labPid" ;;
    esac
    waitForExit labPid "$EXIT_TIMEOUT"
    if [ "$code" = 0 ] && readRecovery "$dir" && grep -q "holds the takes not saved" "$dir/lab.out" &&
        grep -q "kept in $(basename "$recovery")" "$dir/lab.out"; then
        pass "$way: exit code 0, and the $(sed -n 's/^# take 1: \([0-9]*\) frames.*/\1/p' "$recovery") frames played are in the recovery file it named at the start, $(basename "$recovery")"
    else
        fail "$way: exit code $code; the takes played are not in a recovery file, or something went wrong:"
        cat "$dir/lab.out" "$dir/lab.err"
    fi
done

# --- Killed during play: the last autosave brings the take back ------------------------

dir="$out/kill"
mkdir -p "$dir"
(cd "$dir" && KESTREL_SOUND=off exec "$lab") >"$dir/lab.out" 2>"$dir/lab.err" &
labPid=$!
if findWindow; then
    timeout 5 xdotool windowactivate --sync "$windowId" >/dev/null 2>&1
    xdotool keydown l
    # The first autosave names frame 1; one that names a later frame was
    # written while running right.
    limit=$(($(nowMs) + 20000))
    while ! { readRecovery "$dir" && [ "$shownFrame" -ge 100 ]; } && [ "$(nowMs)" -lt "$limit" ]; do
        sleep 0.1
    done
    sleep 0.5
    kill -KILL "$labPid"
    wait "$labPid" 2>/dev/null
    labPid=""
    xdotool keyup l
    if readRecovery "$dir" && [ "$shownFrame" -ge 100 ]; then
        "$trace" "$recovery" >"$dir/recovered.csv"
        row=$(awk -F, -v f="$shownFrame" 'NR == f + 2 { print $2, $13, $14 }' "$dir/recovered.csv")
        if [ -n "$row" ] && awk -v row="$row" -v x="$shownX" -v y="$shownY" -v s="$shownState" \
            'BEGIN { split(row, r, " "); exit !(r[1] == s && r[2] + 0 == x + 0 && r[3] + 0 == y + 0) }'; then
            pass "SIGKILL during play: $(basename "$recovery") replays (kestrel-trace) to frame $shownFrame as its last autosave names it (state $shownState, x $shownX, y $shownY)"
        else
            fail "SIGKILL: frame $shownFrame of $(basename "$recovery") is '$row', the file names state $shownState x $shownX y $shownY"
        fi
        "$trace" --shot "$shownFrame:$dir/expected-full.png" "$recovery" >/dev/null &&
            convert "$dir/expected-full.png" -crop "${STAGE_WIDTH}x${STAGE_HEIGHT}+64+16" +repage \
                "$dir/expected.png"
        (cd "$dir" && KESTREL_SOUND=off exec "$lab" --recover "$recovery") \
            >"$dir/recover.out" 2>"$dir/recover.err" &
        labPid=$!
        if findWindow && waitForStage "$dir/expected.png" same "$FIRST_FRAME_TIMEOUT" "$dir/recovered.png"; then
            pass "kestrel-lab --recover shows the take at frame $shownFrame, as kestrel-trace --shot draws it"
        else
            fail "kestrel-lab --recover does not show frame $shownFrame of the take"
            cat "$dir/recover.err"
        fi
        press Escape
        waitForExit labPid "$EXIT_TIMEOUT"
        [ "$code" = 0 ] && readRecovery "$dir" && [ "$shownFrame" -ge 100 ] &&
            pass "the recovered lab ends with exit code 0 and keeps the take in the same file" ||
            fail "the recovered lab: exit code $code, or the take is no longer in $recovery"
    else
        fail "SIGKILL: no autosave named a frame of the run within 20 s"
        cat "$dir/lab.err"
    fi
else
    fail "SIGKILL: the lab's window did not appear"
fi

# --- The X server dies under the lab ------------------------------------------------

(cd "$out" && KESTREL_SOUND=off exec "$lab") >"$out/dead-server.out" 2>"$out/dead-server.err" &
labPid=$!
if findWindow; then
    lostDisplay=$DISPLAY
    kill -KILL "$serverPid"
    wait "$serverPid" 2>/dev/null
    serverPid=""
    waitForExit labPid "$EXIT_TIMEOUT"
    if [ "${KESTREL_E2E_UNDER_WINE:-}" = 1 ]; then
        # Under Wine the X connection is Wine's own, and so is its last line.
        [ "$code" = 1 ] && pass "the X server killed (under Wine): exit code 1, Wine's line: $(head -c 200 "$out/dead-server.err")" ||
            fail "the X server killed (under Wine): exit code $code, expected 1"
    elif [ "$code" = 1 ] && [ "$(wc -l <"$out/dead-server.err")" = 1 ] &&
        grep -q "^kestrel-lab: the connection to the display $lostDisplay was lost" "$out/dead-server.err"; then
        pass "the X server killed: exit code 1, one line: $(cat "$out/dead-server.err")"
    else
        fail "the X server killed: exit code $code (expected 1), stderr: $(cat "$out/dead-server.err")"
    fi
else
    fail "dead server: the lab's window did not appear"
fi

if [ "$failures" != 0 ]; then
    echo "$failures check(s) failed; captures and logs in $out"
    exit 1
fi
exit 0
