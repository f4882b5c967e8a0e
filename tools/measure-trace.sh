#!/bin/sh
# Prints the trace tool's figures: a million frames as CSV alone and with a
# shot every 1,000 frames (time, and the part spent encoding and writing the
# pictures), and the peak memory of ten million frames, in one line and in
# ten million lines whose keys change at every line.
# Usage: tools/measure-trace.sh [BUILD_DIR]
set -eu
build=${1:-build}
trace=$(cd "$build" && pwd)/kestrel-trace
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '1000000 RIGHT\n' > million.keys
printf '10000000 RIGHT\n' > ten-million.keys
yes '1 X RIGHT
1 RIGHT' | head -n 10000000 > ten-million-lines.keys
i=1000
while [ $i -le 1000000 ]; do
    printf -- '--shot\n%d:shots/%d.png\n' $i $i
    i=$((i + 1000))
done > shot-options
mkdir shots
for run in 1 2 3; do
    /usr/bin/time -f "csv only, 10^6 frames: %e s, peak RSS %M KB" "$trace" million.keys >/dev/null
done
/usr/bin/time -f "with 1000 shots, 10^6 frames: %e s, peak RSS %M KB" \
    xargs -a shot-options -d '\n' "$trace" --timing million.keys >/dev/null
/usr/bin/time -f "csv only, 10^7 frames: %e s, peak RSS %M KB" "$trace" ten-million.keys >/dev/null
/usr/bin/time -f "csv only, 10^7 one-frame lines of changing keys: %e s, peak RSS %M KB" \
    "$trace" ten-million-lines.keys >/dev/null
