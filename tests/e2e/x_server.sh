# Shared by the real-window tests (sourced, not run): an X server of our
# own, a window manager on it, the pass/fail bookkeeping, and waiting for
# the program under test to end. The sourcing
# script sets $out, its folder for logs, before calling these.

failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

pass() {
    echo "ok: $*"
}

nowMs() {
    echo $(($(date +%s%N) / 1000000))
}

# Waits up to $1 seconds for the command after it to succeed.
waitFor() {
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Number of pixels by which two images differ.
differing() {
    compare -metric AE "$1" "$2" null: 2>&1
}

# Waits until the picture that the sourcing script's `capture FILE` takes
# equals ($2 = same) or differs from ($2 = other) the picture $1, for at most
# $3 seconds and while the process $5 runs; the last capture stays in $4.
waitForCapture() {
    local expected=$1 want=$2 limit=$(($(nowMs) + $3 * 1000)) file=$4 pid=$5 diff=""
    while :; do
        if capture "$file"; then
            diff=$(differing "$file" "$expected")
            [ "$want" = same ] && [ "$diff" = 0 ] && return 0
            [ "$want" = other ] && [ -n "$diff" ] && [ "$diff" != 0 ] && return 0
        fi
        if [ "$(nowMs)" -gt "$limit" ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "  last capture: ${diff:-no} pixels differ from $expected ($file)"
            return 1
        fi
        sleep 0.05
    done
}

# Waits for the program whose pid is in the variable named $1 to end, at
# most $2 seconds, times KESTREL_E2E_EXIT_SCALE (1 unless set: `make tsan`
# sets it, as a program under ThreadSanitizer takes several times longer to
# let go of what it holds, Mesa's buffers of a large window most of all);
# sets code to its exit code, or to "running" (and kills it), exitMs to the
# time it took, and empties that variable.
waitForExit() {
    local pidName=$1 started limit pid
    pid=${!pidName}
    started=$(nowMs)
    limit=$((started + $2 * ${KESTREL_E2E_EXIT_SCALE:-1} * 1000))
    code=running
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$(nowMs)" -gt "$limit" ]; then
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            printf -v "$pidName" ''
            return
        fi
        sleep 0.01
    done
    wait "$pid"
    code=$?
    exitMs=$(($(nowMs) - started))
    printf -v "$pidName" ''
}

# Starts Xvfb with one screen of $1 (WIDTHxHEIGHT), its log named after $2.
# A display already served on the machine, or taken by another test at the
# same moment, is left alone: the next number is tried. Sets xServerPid and
# DISPLAY, and keeps SDL on X11; ends the script when the server does not
# come up.
startXvfb() {
    local size=$1 name=$2
    rm -f "$out/display-$name"
    # Each test tries display numbers from one of its own (from its folder's
    # name), so that the servers of tests started side by side do not all
    # race for the same first free number; a number taken makes Xvfb end at
    # once, and the next is tried.
    local first=$((20 + $(printf '%s' "$out" | cksum | cut -d' ' -f1) % 40 * 5)) try
    for try in $(seq 0 39); do
        Xvfb ":$((first + try))" -displayfd 3 -screen 0 "${size}x24" -nolisten tcp \
            3>"$out/display-$name" 2>"$out/xvfb-$name.log" &
        xServerPid=$!
        waitFor 10 eval 'test -s "$out/display-$name" || ! kill -0 "$xServerPid" 2>/dev/null'
        test -s "$out/display-$name" && break
        kill "$xServerPid" 2>/dev/null
        wait "$xServerPid" 2>/dev/null
    done
    if ! test -s "$out/display-$name"; then
        echo "FAIL: Xvfb did not start"
        cat "$out/xvfb-$name.log"
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$out/display-$name")"
    unset WAYLAND_DISPLAY
    export SDL_VIDEODRIVER=x11
    # The number is written once the server listens; a client must also be
    # served before anything is started on it.
    if ! waitFor 10 xdpyinfo >/dev/null 2>&1; then
        echo "FAIL: Xvfb on $DISPLAY does not serve clients"
        serverDiagnostics "$name"
        kill "$xServerPid" 2>/dev/null
        exit 1
    fi
}

# What is known about the server started under $1 when something on it
# failed: whether it still runs, its log, and the sockets.
serverDiagnostics() {
    if kill -0 "$xServerPid" 2>/dev/null; then
        echo "  Xvfb (pid $xServerPid) is still running"
    else
        echo "  Xvfb (pid $xServerPid) has ended"
    fi
    echo "  its log:"
    sed 's/^/    /' "$out/xvfb-$1.log"
    echo "  /tmp/.X11-unix:"
    ls -la /tmp/.X11-unix 2>&1 | sed 's/^/    /'
}

# A window manager runs when the root window's _NET_SUPPORTING_WM_CHECK
# names a window that names itself there too. The root's property alone
# outlives the window manager: openbox leaves it behind when it ends, and
# the server keeps it while any client, the game, is still connected.
windowManagerUp() {
    local id
    id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$id" ] && xprop -id "$id" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $id\$"
}

# Starts the window manager command given, its log named after $1, and waits
# until it has announced itself on the root window. A window manager that
# ends before that is started again, twice at most, and each such end is
# printed. Sets wmPid; ends the script when it does not come up.
startWindowManager() {
    local name=$1 try
    shift
    for try in 1 2 3; do
        "$@" >"$out/wm-$name.log" 2>&1 &
        wmPid=$!
        waitFor 10 wmUpOrEnded
        windowManagerUp && return 0
        kill -0 "$wmPid" 2>/dev/null && break
        wait "$wmPid" 2>/dev/null
        echo "note: the window manager ended before it came up (try $try): $(head -c 300 "$out/wm-$name.log")"
    done
    echo "FAIL: the window manager did not start on $DISPLAY"
    cat "$out/wm-$name.log"
    serverDiagnostics "$name"
    exit 1
}

wmUpOrEnded() {
    windowManagerUp || ! kill -0 "$wmPid" 2>/dev/null
}
