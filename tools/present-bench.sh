#!/bin/bash
# What showing its frames costs the game, against the plainest SDL2 program
# that shows a 640 by 480 streaming texture scaled to the screen
# (kestrel-present-floor). The two run at the same time, each on its own
# Xvfb of the same size with openbox, each program and each server pinned
# to a core of its own, for SECONDS after a warm-up. The game runs on each
# of its two ways of presenting (KESTREL_PRESENT=surface, =renderer) with
# the character running to and fro and jumping (keys held through xdotool
# from the start of the warm-up), and on the window's own pixels once more
# standing still, each time beside a fresh floor. For every program it prints the processor
# time per frame of the program and of its X server (utime + stime from
# /proc/PID/stat), its resident memory (VmRSS) at the end, and the median
# and 99th percentile of the intervals between the frames it handed to the
# display (timed by the same LD_PRELOAD hook in both, tools/present_probe.c).
#
# usage: tools/present-bench.sh [BUILD_DIR] [SECONDS] [WIDTHxHEIGHT ...]
#   BUILD_DIR defaults to build, SECONDS to 15, the sizes to 1280x720,
#   1920x1080 and 3840x2160. PRESENT_BENCH_CORES="G GX F FX" chooses the
#   cores of the game, its server, the floor and its server (default: the
#   machine's last four).
set -u
build=$(cd "${1:-build}" && pwd)
seconds=${2:-15}
shift $(($# < 2 ? $# : 2))
sizes=${*:-1280x720 1920x1080 3840x2160}
game=$build/kestrel
floor=$build/kestrel-present-floor
probe=$build/libkestrel_present_probe.so
for file in "$game" "$floor" "$probe"; do
    [ -e "$file" ] || { echo "missing $file: build first (make present-bench)" >&2; exit 1; }
done
cores=${PRESENT_BENCH_CORES:-}
if [ -z "$cores" ]; then
    last=$(($(nproc) - 1))
    [ "$last" -ge 3 ] || { echo "needs four cores" >&2; exit 1; }
    cores="$((last - 3)) $((last - 2)) $((last - 1)) $last"
fi
read -r gameCore gameServerCore floorCore floorServerCore <<<"$cores"
WARM_UP_SECONDS=3
ticks=$(getconf CLK_TCK)

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    pids=()
}
trap 'cleanup; rm -rf "$work"' EXIT
trap 'exit 2' INT TERM

# Starts Xvfb of size $2 on core $3 with openbox, for the one named $1: sets
# serverPid and display.
startServer() {
    local name=$1 size=$2 core=$3
    rm -f "$work/display-$name"
    taskset -c "$core" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp \
        3>"$work/display-$name" 2>"$work/xvfb-$name.log" &
    serverPid=$!
    pids+=("$serverPid")
    for _ in $(seq 100); do
        [ -s "$work/display-$name" ] && break
        sleep 0.1
    done
    [ -s "$work/display-$name" ] || { echo "Xvfb did not start" >&2; exit 1; }
    display=":$(head -n 1 "$work/display-$name")"
    for _ in $(seq 100); do
        DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    DISPLAY=$display openbox --sm-disable >"$work/openbox-$name.log" 2>&1 &
    pids+=("$!")
    for _ in $(seq 100); do
        DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            break
        sleep 0.1
    done
}

# Frames handed over so far by the program logging to $1.
framesOf() {
    od -An -t d8 -N 8 "$1" 2>/dev/null | tr -d ' '
}

# Processor ticks (utime + stime) of process $1 so far.
ticksOf() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

rssOf() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# The intervals between frames $2 and $3 of the log $1, in milliseconds:
# "median p99".
intervalsOf() {
    local log=$1 from=$2 to=$3
    od -An -v -w8 -t d8 -j $((8 + from * 8)) -N $(((to - from) * 8)) "$log" |
        awk 'NR > 1 { print ($1 - last) / 1e6 } { last = $1 }' | sort -g |
        awk '{ v[NR] = $1 } END {
            if (NR == 0) { print "- -"; exit }
            p = int(NR * 0.99 + 0.999999); if (p > NR) p = NR
            printf "%.3f %.3f\n", v[int((NR + 1) / 2)], v[p] }'
}

# One run: the game on the way $2 of presenting beside a floor, on two
# servers of size $1. Prints a line for each and appends it to the summary.
runPair() {
    local size=$1 path=$2 motion=$3 gameServer floorServer gameDisplay floorDisplay gamePid floorPid
    startServer game "$size" "$gameServerCore"
    gameServer=$serverPid
    gameDisplay=$display
    startServer floor "$size" "$floorServerCore"
    floorServer=$serverPid
    floorDisplay=$display
    rm -f "$work/game.log" "$work/floor.log"
    (cd "$build" && exec env DISPLAY="$gameDisplay" SDL_AUDIODRIVER=dummy \
        KESTREL_PRESENT="$path" KESTREL_PRESENT_LOG="$work/game.log" LD_PRELOAD="$probe" \
        taskset -c "$gameCore" "$game") >"$work/game.out" 2>&1 &
    gamePid=$!
    pids+=("$gamePid")
    (exec env DISPLAY="$floorDisplay" KESTREL_PRESENT_LOG="$work/floor.log" \
        LD_PRELOAD="$probe" taskset -c "$floorCore" "$floor") >"$work/floor.out" 2>&1 &
    floorPid=$!
    pids+=("$floorPid")
    for _ in $(seq 200); do
        [ "$(framesOf "$work/game.log")" -gt 0 ] 2>/dev/null &&
            [ "$(framesOf "$work/floor.log")" -gt 0 ] 2>/dev/null && break
        sleep 0.1
    done
    if [ "$motion" = moving ]; then
        DISPLAY=$gameDisplay keepMoving &
        pids+=("$!")
    fi
    sleep "$WARM_UP_SECONDS"
    local g0 f0 gt0 gxt0 ft0 fxt0 g1 f1 gt1 gxt1 ft1 fxt1 gRss fRss
    g0=$(framesOf "$work/game.log")
    f0=$(framesOf "$work/floor.log")
    gt0=$(ticksOf "$gamePid")
    gxt0=$(ticksOf "$gameServer")
    ft0=$(ticksOf "$floorPid")
    fxt0=$(ticksOf "$floorServer")
    sleep "$seconds"
    g1=$(framesOf "$work/game.log")
    f1=$(framesOf "$work/floor.log")
    gt1=$(ticksOf "$gamePid")
    gxt1=$(ticksOf "$gameServer")
    ft1=$(ticksOf "$floorPid")
    fxt1=$(ticksOf "$floorServer")
    gRss=$(rssOf "$gamePid")
    fRss=$(rssOf "$floorPid")
    if [ -z "$g0" ] || [ -z "$f0" ] || [ -z "$gt1" ] || [ -z "$ft1" ]; then
        echo "$size $path: a program did not run; its output:" >&2
        cat "$work/game.out" "$work/floor.out" >&2
        exit 1
    fi
    local gameLine floorLine
    gameLine=$(figures "kestrel $path $motion" $((g1 - g0)) $((gt1 - gt0)) $((gxt1 - gxt0)) "$gRss" \
        $(intervalsOf "$work/game.log" "$g0" "$g1"))
    floorLine=$(figures "floor" $((f1 - f0)) $((ft1 - ft0)) $((fxt1 - fxt0)) "$fRss" \
        $(intervalsOf "$work/floor.log" "$f0" "$f1"))
    echo "$size  $gameLine"
    echo "$size  $floorLine"
    echo "$size|$path $motion|$gameLine|$floorLine" >>"$work/summary"
    cleanup
}

# Runs the character right and left across the stage, two seconds each
# way, with a jump in each run, until it is killed.
keepMoving() {
    exec 2>/dev/null
    while :; do
        for direction in Right Left; do
            xdotool keydown "$direction"
            sleep 0.7
            xdotool keydown x
            sleep 0.3
            xdotool keyup x
            sleep 1
            xdotool keyup "$direction"
        done
    done
}

# name frames clientTicks serverTicks rssKb median p99 -> one line of figures.
figures() {
    awk -v name="$1" -v frames="$2" -v client="$3" -v server="$4" -v rss="$5" -v median="$6" \
        -v p99="$7" -v hz="$ticks" -v s="$seconds" 'BEGIN {
        cms = frames > 0 ? client / hz * 1000 / frames : 0
        xms = frames > 0 ? server / hz * 1000 / frames : 0
        printf "%-25s %5d frames %6.2f/s  client %6.3f ms  X %6.3f ms  (%d+%d ticks)  RSS %6.1f MB  interval median %s ms p99 %s ms\n",
            name, frames, frames / s, cms, xms, client, server, rss / 1024, median, p99 }'
}

echo "cores: game $gameCore, its X server $gameServerCore, floor $floorCore, its X server $floorServerCore;" \
    "$seconds s after $WARM_UP_SECONDS s of warm-up; processor time per frame handed over"
: >"$work/summary"
for size in $sizes; do
    runPair "$size" surface moving
    runPair "$size" surface standing
    runPair "$size" renderer moving
done

echo
echo "game / floor (client + X server per frame; RSS):"
awk -F'|' '{
    split($3, g, / +/); split($4, f, / +/)
    for (i in g) { if (g[i] == "client") gc = g[i + 1]; if (g[i] == "X") gx = g[i + 1]; if (g[i] == "RSS") gr = g[i + 1] }
    for (i in f) { if (f[i] == "client") fc = f[i + 1]; if (f[i] == "X") fx = f[i + 1]; if (f[i] == "RSS") fr = f[i + 1] }
    printf "%-10s %-17s  CPU %.3f  RSS %.3f\n", $1, $2, (gc + gx) / (fc + fx), gr / fr
}' "$work/summary"
