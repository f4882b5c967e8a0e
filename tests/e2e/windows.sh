#!/bin/bash
# The Windows build's game, kestrel.exe, under Wine on X servers of its own
# (Xvfb): the whole screen pixel for pixel against the frame the core
# composes (kestrel-trace --shot), through Direct3D 9 and through GDI
# (KESTREL_PRESENT=surface), an unknown KESTREL_PRESENT refused; the keys
# (xdotool), and none typed into another program's window; the ways to stop
# (Escape, the window manager's close, Ctrl-C in its console); no audio
# device at start-up; and the frame rate of the game's own loop, which paces
# itself under Wine.
#
# usage: windows.sh KESTREL_EXE KESTREL_TRACE WINE_ENV OUT_DIR KESTREL_FRAME_RATE_EXE
# (WINE_ENV: tools/wine-env.sh)
set -u

game=$(realpath "$1")
trace=$(realpath "$2")
wineEnv=$(realpath "$3")
out=$4
frameRate=$(realpath "$5")

# Hang guards only, generous for a loaded machine: Wine starts its own
# processes with the first program on a new X server.
FIRST_FRAME_TIMEOUT=40
SETTLE_TIMEOUT=10
EXIT_TIMEOUT=15

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
gamePid=""
serverPid=""
wmPid=""
. "$(dirname "$0")/x_server.sh"
. "$(dirname "$0")/game_screen.sh"

# A prefix of this build's own (the one its kestrel-wine and kestrel-lab-wine
# take unless KESTREL_E2E_WINEPREFIX names another, as it does for the sound's
# and the lab's tests under ctest): Wine's desktop process belongs to the X
# server it first met, so the programs on our X servers must not share a
# wineserver with Wine programs run elsewhere. Made once (7 to 10 s), kept.
export WINEPREFIX="/tmp/kestrel-wine-e2e-$(id -u)-$(printf '%s' "$(dirname "$game")" | md5sum | head -c 8)"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Each run below asks for its own way of presenting, or none.
unset KESTREL_PRESENT
sh "$wineEnv" "$WINEPREFIX" || exit 1

stopServer() {
    # Wine's processes end with the X server they serve.
    wineserver -k 2>/dev/null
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
}
trap cleanup EXIT
trap 'exit 2' INT TERM

# As tests/e2e/run.sh: Xvfb at $1, openbox when $2 is "wm"; the frame's
# scale and place on that screen.
startServer() {
    local size=$1 wm=${2:-} name=$1-${2:-nowm}
    wineserver -k 2>/dev/null
    startXvfb "$size" "$name"
    serverPid=$xServerPid
    if [ "$wm" = wm ]; then
        startWindowManager "$name" openbox --sm-disable
    fi
    placeGameFrame "$wm"
}

# Starts the game as run $1 from its folder, without sound, with the
# environment settings that follow.
startGame() {
    local name=$1
    shift
    (cd "$(dirname "$game")" && exec env KESTREL_SOUND=off "$@" wine "$game") \
        >"$out/$name.out" 2>"$out/$name.err" &
    gamePid=$!
    gameStarted=$(nowMs)
}

# Wine's own lines on stderr (fixme, err) are not the game's.
gameLines() {
    grep -v -E '^[0-9a-f]{4}:(fixme|err|warn):|^wine: ' "$out/$1.err"
}

# --- The frames the core composes ---------------------------------------------

expectFrame '-\n' "$out/expected-standing.png"
jumpScript='1 -\n10 X\n300 -'
expectFrame "$jumpScript\n" "$out/expected-jumped.png"
expectFrame "$jumpScript\n10 LEFT\n120 -\n" "$out/expected-turned.png"

# --- 1920x1080: Direct3D 9 in a window over the desktop; keys; Escape ----------

startServer 1920x1080
for frame in standing jumped turned; do
    expectScreen "$out/expected-$frame.png" "$out/expected-screen-$frame.png"
done
# The key that types 'x' in the user's layout jumps: under Dvorak that is
# the key a QWERTY keyboard marks B. (Wine reads the layout at its start.)
setxkbmap -layout us -variant dvorak
# Direct3D 9 asked for: left to itself the game takes GDI here, where
# Direct3D 9 is drawn by Mesa's llvmpipe (checked with the frame rate).
startGame main KESTREL_PRESENT=renderer
if waitForScreen "$out/expected-screen-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/first-frame.png"; then
    firstFrame=$(($(nowMs) - gameStarted))
    pass "1920x1080, Direct3D 9: the screen is the composed frame at scale 2 ($firstFrame ms after start)"
else
    fail "1920x1080, Direct3D 9: the screen is not the composed frame at scale 2"
fi
checkJumpAndTurn
setxkbmap -layout us
xdotool key Escape
waitForExit gamePid "$EXIT_TIMEOUT"
[ "$code" = 0 ] && pass "Escape ends the game with exit code 0 (${exitMs} ms)" ||
    fail "Escape: exit code $code, expected 0"

# --- GDI, asked for with KESTREL_PRESENT=surface, same screen ------------------

startGame gdi KESTREL_PRESENT=surface
if waitForScreen "$out/expected-screen-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/gdi.png"; then
    pass "1920x1080, GDI (KESTREL_PRESENT=surface): the screen is the composed frame at scale 2"
else
    fail "1920x1080, GDI (KESTREL_PRESENT=surface): the screen is not the composed frame at scale 2"
fi
holdKey x 0.3
if waitForScreen "$out/expected-screen-jumped.png" "$SETTLE_TIMEOUT" "$out/gdi-jumped.png"; then
    pass "GDI: the X key jumps"
else
    fail "GDI: after the X key the screen does not show the landed jump"
fi
xdotool key Escape
waitForExit gamePid "$EXIT_TIMEOUT"
[ "$code" = 0 ] || fail "GDI: Escape gave exit code $code, expected 0"

# As on Linux, a way of presenting it does not know stops the game at
# start-up, with exit code 1 and one line that names it.
startGame unknown-way KESTREL_PRESENT=gdi
waitForExit gamePid "$EXIT_TIMEOUT"
if [ "$code" = 1 ] && [ "$(gameLines unknown-way | wc -l)" = 1 ] &&
    gameLines unknown-way | grep -q 'KESTREL_PRESENT is "gdi"'; then
    pass "KESTREL_PRESENT=gdi: exit code 1, one line: $(gameLines unknown-way)"
else
    fail "KESTREL_PRESENT=gdi: exit code $code (expected 1), expected one line naming the value:"
    cat "$out/unknown-way.err"
fi

# --- Keys typed into another program's window -----------------------------------

# The keyboard is read whatever window has the focus (GetAsyncKeyState),
# and under Wine every program of the prefix shares its state: Right held
# in Notepad in front of the game must not move the character.
startGame focus
if waitForScreen "$out/expected-screen-standing.png" "$FIRST_FRAME_TIMEOUT" "$out/focus.png"; then
    wine notepad >"$out/notepad.out" 2>&1 &
    notepadPid=$!
    notepadWindow() {
        xdotool search --onlyvisible --name 'Notepad' 2>/dev/null | head -n 1
    }
    if waitFor "$FIRST_FRAME_TIMEOUT" eval '[ -n "$(notepadWindow)" ]'; then
        xdotool windowfocus --sync "$(notepadWindow)" 2>/dev/null
        holdKey Right 1
        kill "$notepadPid" 2>/dev/null
        wait "$notepadPid" 2>/dev/null
        if waitForScreen "$out/expected-screen-standing.png" "$SETTLE_TIMEOUT" "$out/focus-after.png"; then
            pass "Right held in Notepad in front of the game does not move the character"
        else
            fail "Right held in Notepad in front of the game moved the character"
        fi
    else
        fail "Notepad did not show a window"
        kill "$notepadPid" 2>/dev/null
    fi
    kill -TERM "$gamePid"
    waitForExit gamePid "$EXIT_TIMEOUT"
else
    fail "focus: the game did not show its first frame"
    waitForExit gamePid 0
fi

# --- No audio device: exit code 255 and one line ---------------------------------

# With Wine's audio drivers kept out, waveOut has no device at all.
(cd "$(dirname "$game")" && exec env WINEDLLOVERRIDES="mscoree,mshtml=;winepulse.drv,winealsa.drv,wineoss.drv=d" \
    wine "$game") >"$out/no-sound.out" 2>"$out/no-sound.err" &
gamePid=$!
waitForExit gamePid "$EXIT_TIMEOUT"
lines=$(gameLines no-sound | wc -l)
# The way out it names is this program's own variable, not a library's.
if [ "$code" = 255 ] && [ "$lines" = 1 ] && gameLines no-sound | grep -q 'audio device' &&
    gameLines no-sound | grep -q 'KESTREL_SOUND=off' && ! gameLines no-sound | grep -q 'SDL_'; then
    pass "no audio device: exit code 255, one line: $(gameLines no-sound)"
else
    fail "no audio device: exit code $code (expected 255), $lines lines (expected one about the audio device, naming KESTREL_SOUND=off):"
    cat "$out/no-sound.err"
fi

# Started as from Explorer (Wine's start gives a GUI program no standard
# output or error, and no console), the same failure comes in a message box
# titled "kestrel".
(cd "$(dirname "$game")" && exec env WINEDLLOVERRIDES="mscoree,mshtml=;winepulse.drv,winealsa.drv,wineoss.drv=d" \
    wine start /wait "$(basename "$game")") >"$out/no-sound-box.out" 2>"$out/no-sound-box.err" &
gamePid=$!
messageBox() {
    xdotool search --name '^kestrel$' 2>/dev/null | head -n 1
}
messageBoxShown() {
    [ -n "$(messageBox)" ]
}
if waitFor "$FIRST_FRAME_TIMEOUT" messageBoxShown; then
    capture "$out/no-sound-box.png"
    pass "no audio device, no console: the failure is shown in a message box titled kestrel"
    xdotool windowfocus --sync "$(messageBox)" key Return 2>/dev/null
    waitFor "$EXIT_TIMEOUT" eval '! messageBoxShown' ||
        fail "no audio device, no console: the message box did not close on Return"
else
    fail "no audio device, no console: no message box titled kestrel"
fi
waitForExit gamePid "$EXIT_TIMEOUT"
stopServer

# --- 640x480: exclusive full screen, scale 1 -------------------------------------

startServer 640x480
expectScreen "$out/expected-standing.png" "$out/expected-640x480.png"
startGame full-screen KESTREL_PRESENT=renderer
if waitForScreen "$out/expected-640x480.png" "$FIRST_FRAME_TIMEOUT" "$out/full-screen.png"; then
    pass "640x480, Direct3D 9 full screen: the screen is the composed frame"
else
    fail "640x480, Direct3D 9 full screen: the screen is not the composed frame"
fi
xdotool key Escape
waitForExit gamePid "$EXIT_TIMEOUT"
[ "$code" = 0 ] || fail "640x480: Escape gave exit code $code, expected 0"
stopServer

# --- A window manager's close request (WM_CLOSE) -----------------------------------

startServer 1280x960 wm
expectScreen "$out/expected-standing.png" "$out/expected-1280x960.png"
startGame close
if waitForScreen "$out/expected-1280x960.png" "$FIRST_FRAME_TIMEOUT" "$out/close.png"; then
    pass "1280x960, openbox: the screen is the composed frame at scale 2"
    xdotool key alt+F4
    waitForExit gamePid "$EXIT_TIMEOUT"
    [ "$code" = 0 ] && pass "the window manager's close request ends the game with exit code 0" ||
        fail "close request: exit code $code, expected 0"
else
    fail "1280x960, openbox: the game did not show the composed frame"
    waitForExit gamePid 0
fi

# --- Ctrl-C typed into the console it was started from ---------------------------

# The game is a GUI program, and Wine turns a SIGINT into Ctrl-C for console
# programs only: the key is typed into a Wine console whose cmd started the
# game, waits for it and hands on its exit code. The window manager brings
# the console in front of the game.
(cd "$(dirname "$game")" && exec env KESTREL_SOUND=off wine wineconsole cmd /c "$(basename "$game")") \
    >"$out/ctrl-c.out" 2>"$out/ctrl-c.err" &
gamePid=$!
consoleWindow() {
    xdotool search --name 'cmd\.exe' 2>/dev/null | head -n 1
}
if waitForScreen "$out/expected-1280x960.png" "$FIRST_FRAME_TIMEOUT" "$out/ctrl-c.png" &&
    waitFor "$SETTLE_TIMEOUT" eval '[ -n "$(consoleWindow)" ]'; then
    xdotool windowactivate --sync "$(consoleWindow)" key ctrl+c 2>/dev/null
    waitForExit gamePid "$EXIT_TIMEOUT"
    [ "$code" = 0 ] && pass "Ctrl-C in its console ends the game with exit code 0 (${exitMs} ms)" ||
        fail "Ctrl-C in its console: exit code $code, expected 0"
else
    fail "Ctrl-C: the game started from a Wine console did not show its first frame"
    waitForExit gamePid 0
fi

# The frame rate: Wine presents at once whatever the presentation interval
# asks, so the frame loop's own pacing (the waitable timer) must keep it
# from running ahead of 60. Falling behind is only noted: under Wine every
# frame is drawn by Mesa's software renderer, whose threads a loaded
# machine slows down, and no part of the game can make up for that.
(cd "$(dirname "$frameRate")" && wine "$frameRate") >"$out/frame-rate.out" 2>&1
rateCode=$?
# KESTREL_PRESENT unset: Wine draws Direct3D 9 through OpenGL, which on
# Xvfb is Mesa's llvmpipe, so the way is GDI.
grep -q '^renderer GDI,' "$out/frame-rate.out" &&
    pass "KESTREL_PRESENT unset, Direct3D 9 on a software rasteriser: GDI shows the frames" ||
    fail "KESTREL_PRESENT unset on Xvfb: not GDI: $(grep -v -E '^[0-9a-f]{4}:' "$out/frame-rate.out")"
rate=$(grep -v -E '^[0-9a-f]{4}:(fixme|err|warn):' "$out/frame-rate.out")
if [ "$rateCode" = 0 ]; then
    pass "frame rate: $rate"
elif grep -q 'fell behind' "$out/frame-rate.out" && ! grep -q 'ran ahead' "$out/frame-rate.out"; then
    echo "note: frame rate: $rate"
else
    fail "frame rate: $rate"
fi
stopServer

echo "summary: first frame after ${firstFrame:-?} ms under Wine; $(grep -v -E '^[0-9a-f]{4}:' "$out/frame-rate.out")"
if [ "$failures" != 0 ]; then
    echo "$failures check(s) failed; captures and logs in $out"
    exit 1
fi
exit 0
