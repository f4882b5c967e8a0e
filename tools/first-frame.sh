#!/bin/bash
# Time from exec to the first presented frame: the game against the least
# SDL2 program that shows a frame the same way (kestrel-first-frame-floor),
# run in turn on a private Xvfb, the same hook timing the first present of
# each. Prints every run, both medians and their ratio.
#
# usage: tools/first-frame.sh [BUILD_DIR] [RUNS] [WIDTHxHEIGHT] [wm]
#   BUILD_DIR defaults to build, RUNS to 12, the screen to 1920x1080; "wm"
#   runs openbox on the server, otherwise there is no window manager.
#   KESTREL_PRESENT passes on to the game: "renderer" or "surface" makes it
#   show its frames that way; unset, it chooses by itself.
set -u
build=$(cd "${1:-build}" && pwd)
runs=${2:-12}
size=${3:-1920x1080}
withWm=${4:-}
game=$build/kestrel
floor=$build/kestrel-first-frame-floor
probe=$build/libkestrel_first_present_probe.so
for file in "$game" "$floor" "$probe"; do
    [ -e "$file" ] || { echo "missing $file: build first (cmake --build $build)" >&2; exit 1; }
done

work=$(mktemp -d)
serverPid=""
wmPid=""
cleanup() {
    [ -n "$wmPid" ] && kill "$wmPid" 2>/dev/null && wait "$wmPid" 2>/dev/null
    [ -n "$serverPid" ] && kill "$serverPid" 2>/dev/null && wait "$serverPid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
serverPid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
if [ "$withWm" = wm ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wmPid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi

# Without a window manager the floor covers the display the way the game
# does then; a full-screen request there only makes SDL wait in vain.
floorArgs=cover
[ "$withWm" = wm ] && floorArgs=""

# One run: milliseconds from just before exec to the first present. The
# game runs in the build folder, where it finds bgm.mp3.
timeRun() {
    rm -f "$work/presented"
    local start end
    start=$(date +%s%N)
    (cd "$build" && KESTREL_FIRST_PRESENT_FILE="$work/presented" LD_PRELOAD="$probe" \
        timeout 20 "$@" >/dev/null 2>&1)
    [ -s "$work/presented" ] || { echo "no frame"; return; }
    end=$(head -n 1 "$work/presented")
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) / 1e6 }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One unmeasured run of each, so that both start from a warm file cache.
timeRun "$game" >/dev/null
timeRun "$floor" $floorArgs >/dev/null
: >"$work/game.ms"
: >"$work/floor.ms"
for i in $(seq "$runs"); do
    # Alternate who goes first, so that neither always follows the other.
    if [ $((i % 2)) = 1 ]; then order="game floor"; else order="floor game"; fi
    for who in $order; do
        if [ "$who" = game ]; then ms=$(timeRun "$game"); else ms=$(timeRun "$floor" $floorArgs); fi
        echo "run $i $who: $ms ms"
        [ "$ms" = "no frame" ] && exit 1
        echo "$ms" >>"$work/$who.ms"
    done
done
gameMedian=$(median <"$work/game.ms")
floorMedian=$(median <"$work/floor.ms")
if [ "$withWm" = wm ]; then wmText="openbox"; else wmText="no window manager"; fi
echo "screen $size, $wmText, $runs runs each, the game with KESTREL_PRESENT=${KESTREL_PRESENT:-(unset)}"
echo "kestrel median: $gameMedian ms"
echo "floor median:   $floorMedian ms"
awk -v g="$gameMedian" -v f="$floorMedian" 'BEGIN { printf "ratio: %.3f\n", g / f }'
