#!/bin/bash
# Real-window tests: the built game on X servers of its own (Xvfb), with and
# without a window manager. Checks the whole screen pixel for pixel against
# the frame the core composes, placed at the scale and offset the game must
# use; the keyboard; the ways to stop (Escape, the window manager's close,
# SIGTERM, SIGINT, SIGHUP, a dead X server); the start-up failures (no sound,
# no or a dead display); and that a FIFO or a very large bgm.mp3 holds up
# nothing. Timings are printed as figures; the only time limits are generous
# hang guards, so the checks hold on a loaded machine.
#
# usage: run.sh KESTREL KESTREL_TRACE KESTREL_FRAME_RATE OUT_DIR REFUSING_WM WAY PROBE
# (REFUSING_WM: a window manager that never grants full screen; WAY: how the
# game shows its frames, "surface", the window's own pixels, which it must
# choose by itself on Xvfb, or "renderer", asked for with KESTREL_PRESENT;
# PROBE: tools/first_present_probe.c built, which lists what each present
# hands the display)
# Leaves the captures and logs in OUT_DIR: capture-WxH-wm.png and
# capture-WxH-nowm.png are the first frame as shown on each server, and
# OUT_DIR/screenshot.png is its 640x480 picture at scale 1.
set -u

game=$(realpath "$1")
trace=$(realpath "$2")
frameRate=$(realpath "$3")
out=$4
refusingWm=$(realpath "$5")
way=${6:-surface}
probe=$(realpath "$7")
case $way in
    surface)
        unset KESTREL_PRESENT
        shownBy="window surface"
        ;;
    renderer)
        # Mesa's OpenGL here, or SDL's software renderer where there is none.
        export KESTREL_PRESENT=renderer
        shownBy="a renderer"
        ;;
    *)
        echo "unknown way $way" >&2
        exit 2
        ;;
esac
echo "the game shows its frames through: $shownBy"

# Hang guards only, generous for a loaded CI machine.
FIRST_FRAME_TIMEOUT=20
SETTLE_TIMEOUT=10
EXIT_TIMEOUT=10

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
gamePid=""
serverPid=""
wmPid=""
. "$(dirname "$0")/x_server.sh"
. "$(dirname "$0")/game_screen.sh"

stopServer() {
    for pid in $wmPid $serverPid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    wmPid=""
    serverPid=""
}

cleanup() {
    if [ -n "$gamePid" ]; then
        kill "$gamePid" 2>/dev/null
        wait "$gamePid" 2>/dev/null
    fi
    stopServer
    rm -f "$out/large/bgm.mp3"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# --- X servers -----------------------------------------------------------------

# Starts Xvfb at $1 (WIDTHxHEIGHT), with openbox when $2 is "wm", with the
# window manager that refuses full screen when it is "refusing". Sets
# DISPLAY, screenWidth, screenHeight and the placement of the game's frame
# on that screen: the largest whole scale at which the visible 512x448 area
# fits, that area centred.
startServer() {
    local size=$1 wm=${2:-} name=$1-${2:-nowm}
    startXvfb "$size" "$name"
    serverPid=$xServerPid
    if [ "$wm" = wm ]; then
        startWindowManager "$name" openbox --sm-disable
    elif [ "$wm" = refusing ]; then
        startWindowManager "$name" "$refusingWm"
    fi
    placeGameFrame "$wm"
}

# --- Helpers ----------------------------------------------------------------

# Starts the game as run $1, in the folder $2 (default: beside the game,
# where bgm.mp3 is).
startGame() {
    local folder=${2:-$(dirname "$game")}
    (cd "$folder" && exec env SDL_AUDIODRIVER=dummy "$game") >"$out/$1.out" 2>"$out/$1.err" &
    gamePid=$!
    gameStarted=$(nowMs)
}

# Checks that run $1 ended with code $2 and printed one line on stderr
# matching $3.
checkOneLine() {
    local name=$1 expectedCode=$2 pattern=$3 lines
    lines=$(wc -l <"$out/$name.err")
    if [ "$code" = "$expectedCode" ] && [ "$lines" = 1 ] && grep -q -- "$pattern" "$out/$name.err"; then
        pass "$name: exit code $code after ${exitMs:-?} ms, one line: $(cat "$out/$name.err")"
    else
        fail "$name: exit code $code (expected $expectedCode), $lines lines on stderr (expected one matching '$pattern'):"
        cat "$out/$name.err"
    fi
}

# --- The frames the core composes ---------------------------------------------

# Standing without input never changes, so frame 1 is every frame until a key.
expectFrame '-\n' "$out/expected-standing.png"
cp "$out/expected-standing.png" "$out/screenshot.png"
# Whatever the number of frames the key is held, a jump from standing lands
# where it started, and Left at the left wall only turns the character round.
jumpScript='1 -\n10 X\n300 -'
expectFrame "$jumpScript\n" "$out/expected-jumped.png"
expectFrame "$jumpScript\n10 LEFT\n120 -\n" "$out/expected-turned.png"

# --- The picture on every screen ---------------------------------------------------

# With and without a window manager the same picture: the window covers the
# screen, the frame at the expected scale and offset (1600x900: 2x). A
# window manager that ignores the full-screen request must not change that.
for size in 640x480 1920x1080 1600x900; do
    wms="nowm wm"
    [ "$size" = 1920x1080 ] && wms="nowm wm refusing"
    for wm in $wms; do
        case $wm in
            nowm) label="no window manager" ;;
            wm) label="openbox" ;;
            refusing) label="a window manager that refuses full screen" ;;
        esac
        startServer "$size" "${wm#nowm}"
        expectScreen "$out/expected-standing.png" "$out/expected-$size-$wm.png"
        startGame "picture-$size-$wm"
        if waitForScreen "$out/expected-$size-$wm.png" "$FIRST_FRAME_TIMEOUT" "$out/capture-$size-$wm.png"; then
            pass "$size, $label: the screen is the composed frame at scale $scale ($(($(nowMs) - gameStarted)) ms after start)"
        else
            fail "$size, $label: the screen is not the composed frame at scale $scale"
        fi
        xdotool key Escape
        waitForExit gamePid "$EXIT_TIMEOUT"
        [ "$code" = 0 ] || fail "$size $wm: Escape gave exit code $code, expected 0"
        stopServer
    done
done

# --- A large screen: the black around the frame is the X server's ---------------------

# On its own pixels the game hands the display only its frame's rectangle,
# from the first present on; the black around it the X server paints. The
# screen is still the composed frame, pixel for pixel.
if [ "$way" = surface ]; then
    startServer 3840x2160
    expectScreen "$out/expected-standing.png" "$out/expected-3840x2160-nowm.png"
    frameRect="$frameLeft $frameTop $((640 * scale)) $((480 * scale))"
    rects=$out/presents-3840x2160.txt
    rm -f "$rects"
    (cd "$(dirname "$game")" && exec env SDL_AUDIODRIVER=dummy LD_PRELOAD="$probe" \
        KESTREL_PRESENT_RECTS_FILE="$rects" "$game") >"$out/large.out" 2>"$out/large.err" &
    gamePid=$!
    gameStarted=$(nowMs)
    if waitForScreen "$out/expected-3840x2160-nowm.png" "$FIRST_FRAME_TIMEOUT" "$out/capture-3840x2160-nowm.png"; then
        pass "3840x2160: the screen is the composed frame at scale $scale"
    else
        fail "3840x2160: the screen is not the composed frame at scale $scale"
    fi
    xdotool key Escape
    waitForExit gamePid "$EXIT_TIMEOUT"
    [ "$code" = 0 ] || fail "3840x2160: Escape gave exit code $code, expected 0"
    first=$(head -n 1 "$rects" 2>/dev/null)
    # Every rectangle handed over lies within the frame's.
    outside=$(awk -v l="$frameLeft" -v t="$frameTop" -v w="$((640 * scale))" -v h="$((480 * scale))" '
        $1 == "whole" { bad++; next }
        $1 != "none" { for (i = 1; i + 3 <= NF; i += 4)
            if ($i < l || $(i + 1) < t || $i + $(i + 2) > l + w || $(i + 1) + $(i + 3) > t + h) bad++ }
        END { print bad + 0 }' "$rects" 2>/dev/null)
    if [ "$first" = "$frameRect" ] && [ "$outside" = 0 ]; then
        pass "3840x2160: the first present hands over the frame's rectangle ($first) and no present more"
    else
        fail "3840x2160: the first present hands over '${first:-nothing}', expected '$frameRect'; $outside presents reach outside the frame"
    fi
    stopServer
fi

# --- The game on a desktop: first frame, keyboard, Escape ------------------------------

startServer 1280x960 wm
for frame in standing jumped turned; do
    expectScreen "$out/expected-$frame.png" "$out/expected-screen-$frame.png"
done

startGame main
if waitForScreen "$out/expected-screen-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/first-frame.png"; then
    firstFrame=$(($(nowMs) - gameStarted))
    pass "the first frame is shown, pixel for pixel the composed frame ($firstFrame ms after start)"
else
    fail "the first frame shown is not the composed frame"
fi

# The key that types 'x' in the user's layout jumps: under Dvorak that is the
# key a QWERTY keyboard marks B, so reading the X key's position would fail.
setxkbmap -layout us -variant dvorak
sleep 0.2
checkJumpAndTurn
setxkbmap -layout us

xdotool key Escape
waitForExit gamePid "$EXIT_TIMEOUT"
[ "$code" = 0 ] && pass "Escape ends the game with exit code 0 (${exitMs} ms)" ||
    fail "Escape: exit code $code, expected 0"

# --- The window manager's close request ------------------------------------------

startGame close
if waitForScreen "$out/expected-screen-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/close.png"; then
    # Openbox's own binding: it asks the window to close (WM_DELETE_WINDOW).
    xdotool key alt+F4
    waitForExit gamePid "$EXIT_TIMEOUT"
    [ "$code" = 0 ] && pass "the window manager's close request ends the game with exit code 0" ||
        fail "close request: exit code $code, expected 0"
else
    fail "close request: the game did not show its first frame"
    waitForExit gamePid 0
fi

# --- The window manager ends, and another comes ---------------------------------

# A window manager that ends hands the game's window back at the size it
# asked for at first (512x448, centred); the game must cover the display
# again as it does at start-up without one. Once the window manager has
# gone and has handed the window back to the root window, the screen is the
# frame only when the game has covered it again. A window manager
# that comes later gets the full-screen request again; that change is
# given two seconds to show before the screen must be the frame again.
gameWindowOnRoot() {
    xwininfo -root -children 2>/dev/null | grep -q '("kestrel" "kestrel")'
}
startGame wm-ends
if waitForScreen "$out/expected-screen-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/wm-ends-before.png"; then
    wmEnded=$(nowMs)
    kill "$wmPid"
    wait "$wmPid" 2>/dev/null
    waitFor "$SETTLE_TIMEOUT" eval '! windowManagerUp && gameWindowOnRoot' ||
        echo "note: after ${SETTLE_TIMEOUT} s the window manager still runs or holds the game's window"
    if waitForScreen "$out/expected-screen-standing.png" "$SETTLE_TIMEOUT" "$out/wm-ends-after.png"; then
        pass "the window manager ended: the window covers the screen again, the frame at scale $scale" \
            "($(($(nowMs) - wmEnded)) ms after it was told to end)"
    else
        fail "the window manager ended: the screen is not the composed frame at scale $scale" \
            "($(differing "$out/wm-ends-after.png" "$out/expected-screen-standing.png") pixels differ)"
    fi
    startWindowManager wm-comes openbox --sm-disable
    sleep 2
    if waitForScreen "$out/expected-screen-standing.png" "$SETTLE_TIMEOUT" "$out/wm-comes.png"; then
        pass "a window manager came again: the window still covers the screen"
    else
        fail "a window manager came again: the screen is not the composed frame at scale $scale"
    fi
    xdotool key Escape
    waitForExit gamePid "$EXIT_TIMEOUT"
    [ "$code" = 0 ] || fail "wm-ends: Escape gave exit code $code, expected 0"
else
    fail "wm-ends: the game did not show its first frame"
    waitForExit gamePid 0
fi

# --- Signals ------------------------------------------------------------------

# SIGHUP is the terminal that started the game going away.
for signal in TERM INT HUP; do
    startGame "sig$signal"
    if waitForScreen "$out/expected-screen-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/sig$signal.png"; then
        kill -"$signal" "$gamePid"
        waitForExit gamePid "$EXIT_TIMEOUT"
        if [ "$code" = 0 ] && [ ! -s "$out/sig$signal.err" ]; then
            pass "SIG$signal ends the game with exit code 0 (${exitMs} ms)"
        else
            fail "SIG$signal: exit code $code, expected 0, and stderr: $(cat "$out/sig$signal.err")"
        fi
    else
        fail "SIG$signal: the game did not show its first frame"
        waitForExit gamePid 0
    fi
done

# --- Music that must not hold anything up ----------------------------------------

# A FIFO named bgm.mp3 (nobody writes to it) and a bgm.mp3 of more than
# 100 MB: the first frame comes as usual and Escape still ends the game at
# once. The figures are printed; only the hang guards can fail.
mkdir -p "$out/fifo" "$out/large"
mkfifo "$out/fifo/bgm.mp3"
bgm="$(dirname "$game")/bgm.mp3"
copies=$((100 * 1024 * 1024 / $(stat -c %s "$bgm") + 1))
for _ in $(seq "$copies"); do cat "$bgm"; done >"$out/large/bgm.mp3"
for kind in fifo large; do
    startGame "music-$kind" "$out/$kind"
    if waitForScreen "$out/expected-screen-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/music-$kind.png"; then
        shownMs=$(($(nowMs) - gameStarted))
        xdotool key Escape
        waitForExit gamePid "$EXIT_TIMEOUT"
        if [ "$code" = 0 ] && [ ! -s "$out/music-$kind.err" ]; then
            pass "$kind bgm.mp3 ($(du -h "$out/$kind/bgm.mp3" | cut -f1)): first frame seen ${shownMs} ms after start" \
                "(usual: ${firstFrame:-?} ms), Escape ended it with exit code 0 in ${exitMs} ms"
        else
            fail "$kind bgm.mp3: Escape gave exit code $code, expected 0; stderr: $(cat "$out/music-$kind.err")"
        fi
    else
        fail "$kind bgm.mp3: the first frame was not shown"
        waitForExit gamePid 0
    fi
done
rm -f "$out/large/bgm.mp3"

# --- Start-up failures ----------------------------------------------------------

SDL_AUDIODRIVER=nosuchdriver "$game" >"$out/no-sound.out" 2>"$out/no-sound.err" &
gamePid=$!
waitForExit gamePid "$EXIT_TIMEOUT"
checkOneLine no-sound 255 "audio"
if [ -s "$out/no-sound.out" ]; then
    fail "no-sound: unexpected output on stdout"
fi

SDL_VIDEODRIVER=nosuchdriver SDL_AUDIODRIVER=dummy "$game" >"$out/no-video.out" 2>"$out/no-video.err" &
gamePid=$!
waitForExit gamePid "$EXIT_TIMEOUT"
checkOneLine no-video 1 "SDL video"

stopServer

# No display, a display nobody serves, and a Wayland socket that is not
# there: the game must not fall back to a driver that shows nothing. It ends
# with exit code 1 and one line naming the display tried.
# Above the numbers the tests' own servers start from (x_server.sh).
deadDisplay=300
while [ -e "/tmp/.X11-unix/X$deadDisplay" ] || [ -e "/tmp/.X$deadDisplay-lock" ]; do
    deadDisplay=$((deadDisplay + 1))
done
mkdir -p -m 700 "$out/xdg"
runDisplayless() {
    local name=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$out/xdg" \
        SDL_AUDIODRIVER=dummy "$@" "$game" >"$out/$name.out" 2>"$out/$name.err" &
    gamePid=$!
    waitForExit gamePid "$EXIT_TIMEOUT"
}
if compgen -G "/dev/dri/card*" >/dev/null; then
    # There KMSDRM, the last driver tried, may open the console: a real
    # display, rightly used.
    echo "note: a DRM device is present; the checks without a display are skipped"
else
    runDisplayless no-display
    checkOneLine no-display 1 "DISPLAY"
    runDisplayless dead-display DISPLAY=":$deadDisplay"
    checkOneLine dead-display 1 "display :$deadDisplay .*could not be opened"
    runDisplayless dead-wayland WAYLAND_DISPLAY=wayland-77
    checkOneLine dead-wayland 1 "display wayland-77 .*could not be opened"
fi

# --- The X server dies under the game ---------------------------------------------

startServer 1280x960
expectScreen "$out/expected-standing.png" "$out/expected-screen-bare.png"
startGame dead-server
if waitForScreen "$out/expected-screen-bare.png" "$FIRST_FRAME_TIMEOUT" "$out/dead-server.png"; then
    kill -KILL "$serverPid"
    wait "$serverPid" 2>/dev/null
    serverPid=""
    waitForExit gamePid "$EXIT_TIMEOUT"
    checkOneLine dead-server 1 "^kestrel: .*display $DISPLAY was lost"
else
    fail "dead server: the game did not show its first frame"
    waitForExit gamePid 0
fi
stopServer

# --- Frame rate -------------------------------------------------------------------

# The game's own frame loop on a desktop: 180 frames at 60 per second within
# 5 %, on the pacer's clock, the time the machine gave it no processor aside
# (the exact pace is the pacing benchmark's figure).
startServer 1280x960 wm
if "$frameRate" >"$out/frame-rate.out" 2>&1; then
    pass "frame rate: $(cat "$out/frame-rate.out")"
else
    fail "frame rate: $(cat "$out/frame-rate.out")"
fi
if { [ "$way" = surface ] && grep -q "^renderer window surface," "$out/frame-rate.out"; } ||
    { [ "$way" = renderer ] && grep -q "^renderer " "$out/frame-rate.out" &&
        ! grep -q "^renderer window surface," "$out/frame-rate.out"; }; then
    pass "the frames are shown through: $shownBy"
else
    fail "the frames are not shown through $shownBy: $(cat "$out/frame-rate.out")"
fi
stopServer

echo "summary: first frame after ${firstFrame:-?} ms; $(cat "$out/frame-rate.out")"
if [ "$failures" != 0 ]; then
    echo "$failures check(s) failed; captures and logs in $out"
    exit 1
fi
exit 0
