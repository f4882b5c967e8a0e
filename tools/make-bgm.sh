#!/bin/sh
# Regenerates game/res/bgm.mp3 from the score in tools/bgmgen.cpp. Needs lame
# (apt-get install lame); the normal build does not, it copies the committed
# file. Usage: tools/make-bgm.sh [BUILD_DIR]   (default: build)
# Constant 96 kbit/s mono: small, and lame's Info tag records the encoder
# delay and padding, which libmpg123 (SDL_mixer's MP3 decoder) trims, so
# the loop point stays sample-exact.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target kestrel-bgmgen >/dev/null
wav=$(mktemp /tmp/kestrel-bgm.XXXXXX.wav)
trap 'rm -f "$wav"' EXIT
"$build/kestrel-bgmgen" "$wav"
lame --quiet --noreplaygain -m m -b 96 --cbr -q 2 "$wav" "$root/game/res/bgm.mp3"
ls -l "$root/game/res/bgm.mp3"
