#!/bin/sh
# The Windows programs' resources, read from the files themselves: the game
# and the lab are GUI programs (no console from Explorer) with a .rsrc
# section holding the icon, every size of it, and version information that
# names the program; the tools are console programs. The icon is the
# character standing, the sheet's second cell, its background transparent.
#
# usage: resources_test.sh ARTGEN KESTREL_ART ICON WINDOWS_DIR
set -u
artgen=$1
art=$2
icon=$3
dir=$4
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The icon against the sheet as the game draws it.
"$artgen" "$art" --png "$work/sheet.png" --png-scale 1 >/dev/null || fail "artgen"
key=$(convert "$work/sheet.png" -format '%[pixel:p{0,0}]' info:)
convert "$work/sheet.png" -crop 64x64+64+0 +repage -transparent "$key" PNG32:"$work/cell.png"
convert "$icon[2]" PNG32:"$work/icon64.png"
differing=$(compare -metric AE "$work/cell.png" "$work/icon64.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the icon's 64-pixel image differs from the sheet's cell 1,0 in $differing pixels"
sizes=$(identify -format '%wx%h ' "$icon")
[ "$sizes" = "16x16 32x32 64x64 256x256 " ] || fail "icon sizes: $sizes"
# A 256-pixel image scaled from the cell by whole blocks shows it unchanged.
convert "$icon[3]" -sample 64x64 PNG32:"$work/icon256.png"
[ "$(compare -metric AE "$work/cell.png" "$work/icon256.png" null: 2>&1)" = 0 ] ||
    fail "the icon's 256-pixel image is not the cell at 4 by 4"
# The byte counts of the icon's images, as its directory lists them.
iconBytes=$(od -A n -t u4 -j 6 -N 64 "$icon" | awk '{ for (i = 3; i <= NF; i += 4) printf "%s ", $i }')

subsystem() {
    x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p'
}

for entry in kestrel:"KESTREL, a platformer movement test" kestrel-lab:"KESTREL movement lab"; do
    name=${entry%%:*}
    description=${entry#*:}
    exe=$dir/$name.exe
    [ "$(subsystem "$exe")" = "(Windows GUI)" ] || fail "$name.exe: subsystem $(subsystem "$exe")"
    x86_64-w64-mingw32-objdump -h "$exe" | grep -q ' \.rsrc ' || fail "$name.exe: no .rsrc section"
    x86_64-w64-mingw32-windres -J coff -i "$exe" -O rc >"$work/$name.rc" 2>"$work/$name.err" ||
        fail "$name.exe: its resources cannot be read: $(cat "$work/$name.err")"
    grep -q "VALUE \"FileDescription\", \"$description\"" "$work/$name.rc" ||
        fail "$name.exe: FileDescription is not \"$description\""
    grep -q "VALUE \"OriginalFilename\", \"$name.exe\"" "$work/$name.rc" ||
        fail "$name.exe: OriginalFilename is not $name.exe"
    grep -q "VALUE \"ProductVersion\", \"[0-9]*\.[0-9]*\.[0-9]*\"" "$work/$name.rc" ||
        fail "$name.exe: no ProductVersion"
    # The group icon lists the four images of the icon file, byte for byte
    # in size.
    grouped=$(sed -n 's/.*", 1, 32, 0x\([0-9a-f]*\)L, [0-9]*.*/\1/p' "$work/$name.rc" |
        while read -r hex; do printf '%d ' "0x$hex"; done)
    [ "$grouped" = "$iconBytes" ] ||
        fail "$name.exe: its group icon holds images of $grouped bytes, the icon file $iconBytes"
done
for tool in kestrel-trace kestrel-route; do
    [ "$(subsystem "$dir/$tool.exe")" = "(Windows CUI)" ] ||
        fail "$tool.exe: subsystem '$(subsystem "$dir/$tool.exe")', expected a console program"
done

[ "$failures" = 0 ] && echo "resources: the game and the lab are GUI programs with the icon and version information"
exit "$failures"
