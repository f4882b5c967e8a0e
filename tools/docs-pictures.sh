#!/bin/sh
# Writes every picture in docs/ from its script: the art previews
# (kestrel-artgen), the game at start and the trace tool's pictures
# (kestrel-trace), the route search's (kestrel-route), the lab's canvas
# (kestrel-lab-picture, on the null backend). `make docs-pictures` writes them into docs/; the ctest
# docs.pictures writes them elsewhere and compares.
#
# usage: tools/docs-pictures.sh BUILD_DIR OUT_DIR
set -eu

build=$1
out=$2
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The art previews.
"$build/kestrel-artgen" "$here/game/res/art/kestrel.art" --png "$out/kestrel-sheet.png" --png-scale 2 >/dev/null
"$build/kestrel-artgen" "$here/game/res/art/mapchip.art" --png "$out/mapchip.png" --png-scale 3 >/dev/null
"$build/kestrel-artgen" "$here/game/res/art/text.art" --png "$out/glyphs.png" --png-scale 3 >/dev/null

# The game at start, and the trace tool's pictures.
trace="$build/kestrel-trace"
printf "1 -\n" | "$trace" --shot "1:$out/screenshot.png" >/dev/null
"$trace" --arc "$out/trace-arc.png" --arc-every 30 "$here/tests/golden/ladder_climb.keys" >/dev/null
printf '70 RIGHT\n10 -\n' | "$trace" --reach "80:$out/trace-reach.png" >/dev/null
"$trace" --anim "70:140:$out/trace-anim.gif" --anim-every 2 "$here/tests/golden/run_across.keys" >/dev/null
"$trace" --plot "$out/trace-plot.svg" "$here/tests/golden/run_across.keys" >/dev/null

# The route search's: the route to the upper-left ledge, the standing map
# from the game's start with the 18 key choices and with all 32.
route="$build/kestrel-route"
"$route" --to-tile 1,2 --script "$tmp/ledge.keys" --arc "$out/route-arc.png" >/dev/null
"$route" --map "$out/route-map.png" >/dev/null
"$route" --all-keys --map "$out/route-map-all-keys.png" >/dev/null
# What a faster run and a shorter hop change on the stage.
printf '[run]\nfast_step = 4\n[jump]\nhop_rise = [2, 1, 0]\n' >"$tmp/fast.toml"
"$route" --compare-tuning "$tmp/fast.toml" --map "$out/route-tuning-map.png" >/dev/null
# What one step of each value of the run table changes.
"$route" --sensitivity-of run --sensitivity-png "$out/route-sensitivity.png" >/dev/null

# The lab's pictures: frames 96, 206, 120 and 165 of docs/lab.md's route.
printf '90 RIGHT\n1 -\n30 X RIGHT\n24 RIGHT\n60 -\n30 UP\n' >"$tmp/route.keys"
lab="$build/kestrel-lab-picture"
"$lab" "$tmp/route.keys" 96 "$out/lab-reach.png" F4
"$lab" "$tmp/route.keys" 206 "$out/lab-ladder-probes.png" F2
"$lab" "$tmp/route.keys" 165 "$out/lab-trail.png" F3
"$lab" "$tmp/route.keys" 120 "$out/lab-graph.png" F8
# The standing map from frame 165 with its legend (F6), and the trail in the
# layout for a 4:3 screen (1024x768: one column beside the stage).
"$lab" "$tmp/route.keys" 165 "$out/lab-map.png" F6
"$lab" --screen 1024x768 "$tmp/route.keys" 165 "$out/lab-narrow.png" F3
# The input grid (E) after an edit: X held over frames 40-50 of the route,
# the old run's ghost on the floor, markers on the grid and the timeline.
printf 'marker 92 take off\nmarker 150 wall\nname over the wall\nset x 40-50\n' >"$tmp/edit.cmd"
"$lab" --commands "$tmp/edit.cmd" "$tmp/route.keys" 60 "$out/lab-editor.png" E
