#!/bin/bash
# Real-window tests: the built game on its own X server (Xvfb) with a window
# manager, as on a desktop. Checks the shown frame pixel for pixel against the
# frame the core composes, the keyboard, the ways to stop and the start-up
# failures; measures the time to the first frame and the frame rate.
#
# usage: run.sh KESTREL KESTREL_TRACE KESTREL_FRAME_RATE OUT_DIR
# Leaves the captures and logs in OUT_DIR; OUT_DIR/screenshot.png is the
# 640x480 area of the first frame as shown.
set -u

game=$1
trace=$2
frameRate=$3
out=$4

# One frame is 1/60 s; these are generous for a loaded CI machine.
FIRST_FRAME_TIMEOUT=20
SETTLE_TIMEOUT=10
EXIT_TIMEOUT=5

rm -rf "$out"
mkdir -p "$out"
failures=0
gamePid=""
serverPid=""
wmPid=""

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

pass() {
    echo "ok: $*"
}

cleanup() {
    for pid in $gamePid $wmPid $serverPid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $gamePid $wmPid $serverPid; do
        wait "$pid" 2>/dev/null
    done
}
trap cleanup EXIT
trap 'exit 2' INT TERM

nowMs() {
    echo $(($(date +%s%N) / 1000000))
}

# --- The X server and the window manager -----------------------------------

# -displayfd picks a free display number and tells us which.
Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
serverPid=$!
for _ in $(seq 100); do
    [ -s "$out/display" ] && break
    sleep 0.1
done
if [ ! -s "$out/display" ]; then
    echo "FAIL: Xvfb did not start"
    cat "$out/xvfb.log"
    exit 1
fi
export DISPLAY=":$(head -n 1 "$out/display")"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11
echo "X server on $DISPLAY"

# Full screen is the window manager's to grant; without one the window would
# stay 512 by 448.
openbox --sm-disable >"$out/openbox.log" 2>&1 &
wmPid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "FAIL: the window manager did not start"
    cat "$out/openbox.log"
    exit 1
fi

read -r screenWidth screenHeight < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
scale=$((screenWidth / 640 < screenHeight / 480 ? screenWidth / 640 : screenHeight / 480))
areaWidth=$((640 * scale))
areaHeight=$((480 * scale))
areaLeft=$(((screenWidth - areaWidth) / 2))
areaTop=$(((screenHeight - areaHeight) / 2))
echo "screen ${screenWidth}x${screenHeight}: the game's frame at scale $scale, ${areaWidth}x${areaHeight}+${areaLeft}+${areaTop}"

# --- Helpers ----------------------------------------------------------------

# Captures the screen and reduces the game's area to 640x480 in $1.
capture() {
    import -window root "$out/screen.png" &&
        convert "$out/screen.png" -crop "${areaWidth}x${areaHeight}+${areaLeft}+${areaTop}" +repage \
            -sample 640x480 "$1"
}

# Number of pixels by which two images differ.
differing() {
    compare -metric AE "$1" "$2" null: 2>&1
}

# Waits until the screen shows exactly the frame $1 (zero tolerance), for at
# most $2 seconds; the last capture stays in $3.
waitForFrame() {
    local expected=$1 limit=$(($(nowMs) + $2 * 1000)) diff
    while :; do
        if capture "$3"; then
            diff=$(differing "$3" "$expected")
            [ "$diff" = 0 ] && return 0
        fi
        if [ "$(nowMs)" -gt "$limit" ] || ! kill -0 "$gamePid" 2>/dev/null; then
            echo "  last capture differs from the expected frame in ${diff:-all} pixels: $3"
            return 1
        fi
        sleep 0.05
    done
}

# Waits for the game to end, at most $1 seconds; sets code to its exit code,
# or to "running" (and kills it).
waitForExit() {
    local limit=$(($(nowMs) + $1 * 1000))
    code=running
    while kill -0 "$gamePid" 2>/dev/null; do
        if [ "$(nowMs)" -gt "$limit" ]; then
            kill -KILL "$gamePid" 2>/dev/null
            wait "$gamePid" 2>/dev/null
            gamePid=""
            return
        fi
        sleep 0.05
    done
    wait "$gamePid"
    code=$?
    gamePid=""
}

startGame() {
    SDL_AUDIODRIVER=dummy "$game" >"$out/$1.out" 2>"$out/$1.err" &
    gamePid=$!
}

# The frame the core composes for a key script.
expectFrame() {
    local script=$1 file=$2 frames
    frames=$(printf '%b' "$script" | "$trace" | tail -n 1 | cut -d, -f1)
    printf '%b' "$script" | "$trace" --shot "$frames:$file" >/dev/null
}

# Holds a key (xdotool key name) for $2 seconds.
holdKey() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# --- The frames the core composes ---------------------------------------------

# Standing without input never changes, so frame 1 is every frame until a key.
expectFrame '-\n' "$out/expected-standing.png"
# Whatever the number of frames the key is held, a jump from standing lands
# where it started, and Left at the left wall only turns the character round.
jumpScript='1 -\n10 X\n300 -'
expectFrame "$jumpScript\n" "$out/expected-jumped.png"
expectFrame "$jumpScript\n10 LEFT\n120 -\n" "$out/expected-turned.png"

# --- The game: first frame, keyboard, Escape ----------------------------------------

started=$(nowMs)
startGame main
if waitForFrame "$out/expected-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/first-frame.png"; then
    firstFrame=$(($(nowMs) - started))
    pass "the first frame is shown, pixel for pixel the composed frame ($firstFrame ms after start)"
    cp "$out/first-frame.png" "$out/screenshot.png"
else
    fail "the first frame shown is not the composed frame"
fi

# The key that types 'x' in the user's layout jumps: under Dvorak that is the
# key a QWERTY keyboard marks B, so reading the X key's position would fail.
setxkbmap -layout us -variant dvorak
sleep 0.2
holdKey x 0.3
if waitForFrame "$out/expected-jumped.png" "$SETTLE_TIMEOUT" "$out/jumped.png"; then
    pass "the key that types x (Dvorak layout) jumps"
else
    fail "after the X key the screen does not show the landed jump"
fi
holdKey Left 0.3
if waitForFrame "$out/expected-turned.png" "$SETTLE_TIMEOUT" "$out/turned.png"; then
    pass "the Left arrow turns the character left"
else
    fail "after the Left arrow the screen does not show the character turned left"
fi

xdotool key Escape
waitForExit "$EXIT_TIMEOUT"
[ "$code" = 0 ] && pass "Escape ends the game with exit code 0" ||
    fail "Escape: exit code $code, expected 0"

# --- The window manager's close request ------------------------------------------

startGame close
if waitForFrame "$out/expected-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/close.png"; then
    # Openbox's own binding: it asks the window to close (WM_DELETE_WINDOW).
    xdotool key alt+F4
    waitForExit "$EXIT_TIMEOUT"
    [ "$code" = 0 ] && pass "the window manager's close request ends the game with exit code 0" ||
        fail "close request: exit code $code, expected 0"
else
    fail "close request: the game did not show its first frame"
    waitForExit 0
fi

# --- Signals ------------------------------------------------------------------

for signal in TERM INT; do
    startGame "sig$signal"
    if waitForFrame "$out/expected-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/sig$signal.png"; then
        kill -"$signal" "$gamePid"
        waitForExit "$EXIT_TIMEOUT"
        [ "$code" = 0 ] && pass "SIG$signal ends the game with exit code 0" ||
            fail "SIG$signal: exit code $code, expected 0"
    else
        fail "SIG$signal: the game did not show its first frame"
        waitForExit 0
    fi
done

# --- Start-up failures ----------------------------------------------------------

# Checks that run $1 ended with code $2 and one line on stderr matching $3.
checkFailure() {
    local name=$1 expectedCode=$2 pattern=$3 lines
    waitForExit "$EXIT_TIMEOUT"
    lines=$(wc -l <"$out/$name.err")
    if [ "$code" = "$expectedCode" ] && [ "$lines" = 1 ] && grep -q -- "$pattern" "$out/$name.err"; then
        pass "$name: exit code $code, one line: $(cat "$out/$name.err")"
    else
        fail "$name: exit code $code (expected $expectedCode), $lines lines on stderr (expected one matching '$pattern'):"
        cat "$out/$name.err"
    fi
}

SDL_AUDIODRIVER=nosuchdriver "$game" >"$out/no-sound.out" 2>"$out/no-sound.err" &
gamePid=$!
checkFailure no-sound 255 "audio"
if [ -s "$out/no-sound.out" ]; then
    fail "no-sound: unexpected output on stdout"
fi

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$game" \
    >"$out/no-display.out" 2>"$out/no-display.err" &
gamePid=$!
checkFailure no-display 1 "DISPLAY"

SDL_VIDEODRIVER=nosuchdriver SDL_AUDIODRIVER=dummy "$game" >"$out/no-video.out" 2>"$out/no-video.err" &
gamePid=$!
checkFailure no-video 1 "SDL video"

# --- Frame rate -------------------------------------------------------------------

# The game's own frame loop on this server: 600 frames at 60 per second within
# 5 %, on the pacer's clock, the time the machine gave it no processor aside
# (the exact pace is the pacing benchmark's figure).
if "$frameRate" >"$out/frame-rate.out" 2>&1; then
    pass "frame rate: $(cat "$out/frame-rate.out")"
else
    fail "frame rate: $(cat "$out/frame-rate.out")"
fi

echo "summary: first frame after ${firstFrame:-?} ms; $(cat "$out/frame-rate.out")"
if [ "$failures" != 0 ]; then
    echo "$failures check(s) failed; captures and logs in $out"
    exit 1
fi
exit 0
