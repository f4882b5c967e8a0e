#!/bin/bash
# The game's sound through a real sound server: a private PulseAudio server
# with a null sink, the game on its own X server with its default audio
# driver, and the sink's monitor recorded with parec into the sound probe,
# which checks the music and the landing sound against the frames shown.
#
# usage: pulse.sh KESTREL KESTREL_SOUND_PROBE OUT_DIR
# Exits 77 (a skip) only when the sound server cannot be started at all.
set -u

game=$1
probe=$2
out=$3
SKIP=77
START_TIMEOUT=20
EXIT_TIMEOUT=5

rm -rf "$out"
mkdir -p "$out/home"
# The server's socket lives here; a build folder's path may be longer than a
# socket path can be.
runtime=$(mktemp -d /tmp/kestrel-pulse.XXXXXX) || exit 1
serverPid=""
xPid=""
wmPid=""
parecPid=""
probePid=""
gamePid=""

cleanup() {
    for pid in $gamePid $probePid $parecPid $wmPid $xPid $serverPid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $gamePid $probePid $parecPid $wmPid $xPid; do
        wait "$pid" 2>/dev/null
    done
    # Daemonised, so not our child: wait for it by its PID.
    if [ -n "$serverPid" ]; then
        for _ in $(seq 50); do
            kill -0 "$serverPid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

. "$(dirname "$0")/x_server.sh"

# --- The sound server -------------------------------------------------------

# Its own runtime folder and home, so it meets no other server, cookie or
# configuration; anonymous clients, so none of them needs a cookie. As root
# it warns that it is meant for a user session, and runs all the same.
export XDG_RUNTIME_DIR="$runtime"
export HOME="$out/home"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
unset PULSE_SINK PULSE_SOURCE SDL_AUDIODRIVER KESTREL_SOUND
if ! command -v pulseaudio >/dev/null; then
    echo "SKIP: pulseaudio is not installed"
    exit $SKIP
fi
if ! pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit \
    --log-target="file:$out/pulseaudio.log" \
    -L "module-null-sink sink_name=cap" -L "module-native-protocol-unix auth-anonymous=1" ||
    ! waitFor "$START_TIMEOUT" test -s "$XDG_RUNTIME_DIR/pulse/pid"; then
    echo "SKIP: the sound server does not start:"
    cat "$out/pulseaudio.log"
    exit $SKIP
fi
serverPid=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
if ! waitFor "$START_TIMEOUT" pactl info >/dev/null 2>&1; then
    echo "FAIL: the sound server (PID $serverPid) started but takes no clients"
    cat "$out/pulseaudio.log"
    exit 1
fi
pactl set-default-sink cap
echo "sound server PID $serverPid on $PULSE_SERVER"

# --- The X server: one frame's size, so the game's picture is the screen's ---

startXvfb 640x480 pulse
xPid=$xServerPid
startWindowManager pulse openbox --sm-disable

# --- Listening, then the game -------------------------------------------------

mkfifo "$out/sound.fifo"
parec -d cap.monitor --format=s16le --rate=44100 --channels=2 --latency-msec=5 --raw \
    >"$out/sound.fifo" 2>"$out/parec.log" &
parecPid=$!
"$probe" "$(dirname "$game")/bgm.mp3" "$out" <"$out/sound.fifo" >"$out/probe.out" 2>&1 &
probePid=$!
if ! waitFor "$START_TIMEOUT" grep -qs '^listening' "$out/probe.out"; then
    echo "FAIL: the probe hears nothing from the sink's monitor"
    cat "$out/probe.out" "$out/parec.log"
    exit 1
fi

# The game as a user starts it: its folder, its default audio driver.
(cd "$(dirname "$game")" && exec "$game") >"$out/game.out" 2>"$out/game.err" &
gamePid=$!

wait "$probePid"
probeCode=$?
probePid=""
cat "$out/probe.out"

xdotool key Escape
for _ in $(seq $((EXIT_TIMEOUT * 10))); do
    kill -0 "$gamePid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$gamePid" 2>/dev/null; then
    echo "FAIL: the game did not end on Escape"
    probeCode=1
else
    wait "$gamePid"
    gameCode=$?
    gamePid=""
    if [ "$gameCode" != 0 ]; then
        echo "FAIL: the game ended with code $gameCode:"
        cat "$out/game.err"
        probeCode=1
    fi
fi
if grep -q . "$out/game.err"; then
    echo "the game printed on stderr:"
    cat "$out/game.err"
fi
exit $probeCode
