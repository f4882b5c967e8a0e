#!/bin/bash
# What showing its frames costs kestrel.exe under Wine, on each way of
# presenting: KESTREL_PRESENT=renderer (Direct3D 9, which Wine draws through
# OpenGL: Mesa's llvmpipe on Xvfb), =surface (GDI), and unset (the game's
# own choice). Each run on a fresh Xvfb of the size given, without sound,
# the character standing, for SECONDS after a warm-up; it prints the
# processor time per frame (at the game's 60 a second) of the game and of
# its X server (utime + stime from /proc/PID/stat) and the game's resident
# memory (VmRSS) at the end.
#
# usage: tools/windows-present-bench.sh [BUILD_DIR] [SECONDS] [WIDTHxHEIGHT]
#   BUILD_DIR defaults to build, SECONDS to 10, the size to 1920x1080.
set -u
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
size=${3:-1920x1080}
game=$build/windows/kestrel.exe
[ -e "$game" ] || { echo "missing $game: build first" >&2; exit 1; }
WARM_UP_SECONDS=3
ticks=$(getconf CLK_TCK)
out=$(mktemp -d)
export WINEPREFIX="/tmp/kestrel-wine-bench-$(id -u)"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
serverPid=""
gamePid=""
cleanup() {
    [ -n "$gamePid" ] && kill "$gamePid" 2>/dev/null
    wineserver -k 2>/dev/null
    [ -n "$serverPid" ] && kill "$serverPid" 2>/dev/null
    rm -rf "$out"
}
trap cleanup EXIT

cpuTicks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null
}

printf '%-10s %-9s %16s %16s %12s\n' way size "game ms/frame" "X ms/frame" "game MB"
for way in renderer surface unset; do
    wineserver -k 2>/dev/null
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$out/display" 2>/dev/null &
    serverPid=$!
    for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$out/display")"
    sh "$(dirname "$0")/wine-env.sh" "$WINEPREFIX" >/dev/null || exit 1
    if [ "$way" = unset ]; then
        (cd "$(dirname "$game")" && exec env -u KESTREL_PRESENT KESTREL_SOUND=off wine "$game") \
            >/dev/null 2>&1 &
    else
        (cd "$(dirname "$game")" && exec env KESTREL_PRESENT=$way KESTREL_SOUND=off wine "$game") \
            >/dev/null 2>&1 &
    fi
    gamePid=$!
    sleep "$WARM_UP_SECONDS"
    gameBefore=$(cpuTicks "$gamePid")
    serverBefore=$(cpuTicks "$serverPid")
    sleep "$seconds"
    gameAfter=$(cpuTicks "$gamePid")
    serverAfter=$(cpuTicks "$serverPid")
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$gamePid/status" 2>/dev/null)
    frames=$((seconds * 60))
    printf '%-10s %-9s %16s %16s %12s\n' "$way" "$size" \
        "$(awk -v t=$((gameAfter - gameBefore)) -v k="$ticks" -v f=$frames 'BEGIN { printf "%.2f", t / k * 1000 / f }')" \
        "$(awk -v t=$((serverAfter - serverBefore)) -v k="$ticks" -v f=$frames 'BEGIN { printf "%.2f", t / k * 1000 / f }')" \
        "$((${rss:-0} / 1024))"
    kill "$gamePid" 2>/dev/null
    wait "$gamePid" 2>/dev/null
    gamePid=""
    wineserver -k 2>/dev/null
    kill "$serverPid" 2>/dev/null
    wait "$serverPid" 2>/dev/null
    serverPid=""
done
