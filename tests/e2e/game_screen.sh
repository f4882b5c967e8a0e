# Shared by the real-window tests of the game (sourced, not run): where the
# game's 640x480 frame must land on the screen, the screen it must show, and
# waiting for it. The sourcing script sets $trace (the trace tool) and
# $gamePid, and sources x_server.sh first.

# Reads the size of the screen at $DISPLAY into screenWidth and
# screenHeight, and works out the placement of the game's frame there: the
# largest whole scale at which the visible 512x448 area fits, that area
# centred (scale, frameLeft, frameTop). $1 names the window manager, for the
# line this prints.
placeGameFrame() {
    read -r screenWidth screenHeight < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
    scale=$((screenWidth / 512 < screenHeight / 448 ? screenWidth / 512 : screenHeight / 448))
    frameLeft=$(((screenWidth - 512 * scale) / 2 - 64 * scale))
    frameTop=$(((screenHeight - 448 * scale) / 2 - 16 * scale))
    echo "X server $DISPLAY, ${screenWidth}x${screenHeight}, ${1:-no window manager}:" \
        "the frame at scale $scale, $((640 * scale))x$((480 * scale))$(printf '%+d%+d' $frameLeft $frameTop)"
}

# The whole screen as the game must show the 640x480 frame $1: black, with
# the frame scaled and placed as placeGameFrame worked out, in $2.
expectScreen() {
    convert -size "${screenWidth}x${screenHeight}" xc:black \
        \( "$1" -sample "$((640 * scale))x$((480 * scale))" \) \
        -geometry "$(printf '%+d%+d' $frameLeft $frameTop)" -composite -alpha off "$2"
}

capture() {
    import -window root "$1" 2>/dev/null
}

# Waits until the screen shows exactly $1 (zero tolerance), for at most $2
# seconds; the last capture stays in $3.
waitForScreen() {
    waitForCapture "$1" same "$2" "$3" "$gamePid"
}

# The frame the core composes for the key script $1, as a PNG in $2.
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

# The key that types x jumps and the Left arrow turns the character: the
# screen must show the frames expected-screen-jumped.png and
# expected-screen-turned.png in $out (with the keyboard layout the caller
# set up).
checkJumpAndTurn() {
    holdKey x 0.3
    if waitForScreen "$out/expected-screen-jumped.png" "$SETTLE_TIMEOUT" "$out/jumped.png"; then
        pass "the key that types x (Dvorak layout) jumps"
    else
        fail "after the X key the screen does not show the landed jump"
    fi
    holdKey Left 0.3
    if waitForScreen "$out/expected-screen-turned.png" "$SETTLE_TIMEOUT" "$out/turned.png"; then
        pass "the Left arrow turns the character left"
    else
        fail "after the Left arrow the screen does not show the character turned left"
    fi
}
