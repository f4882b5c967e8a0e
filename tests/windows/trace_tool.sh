#!/bin/sh
# kestrel-trace.exe under Wine against the Linux build's kestrel-trace on
# every golden script: the same CSV, the same GIF bytes (our own GIF coder
# writes what giflib writes), and PNGs of the same pixels (stb compresses
# them otherwise than libpng; the bytes are compared and only noted). And
# kestrel-route.exe against kestrel-route on one search: the same answer,
# the same key script, the same picture.
#
# usage: trace_tool.sh LINUX_TRACE WINDOWS_TRACE_EXE WINE_ENV WINE_PREFIX GOLDEN_DIR OUT_DIR
#        (kestrel-route and kestrel-route.exe lie beside the two trace tools)
set -u
linux=$(realpath "$1")
windows=$(realpath "$2")
wineEnv=$(realpath "$3")
export WINEPREFIX=$4
golden=$(realpath "$5")
out=$6
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$out"
mkdir -p "$out/linux" "$out/windows"
out=$(realpath "$out")
sh "$wineEnv" "$WINEPREFIX" >/dev/null || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pngBytesDiffer=0
for script in "$golden"/*.keys; do
    name=$(basename "$script" .keys)
    frames=$("$linux" "$script" | tail -n 1 | cut -d, -f1)
    last=$((frames < 90 ? frames : 90))
    for side in linux windows; do
        dir=$out/$side
        if [ "$side" = linux ]; then
            run() { "$linux" "$@"; }
        else
            run() { wine "$windows" "$@"; }
        fi
        (cd "$dir" && run --shot "$frames:$name-shot.png" --arc "$name-arc.png" \
            --anim "1:$last:$name-anim.gif" "$script" >"$name.csv" 2>"$name.err")
        echo $? >"$dir/$name.status"
    done
    [ "$(cat "$out/windows/$name.status")" = 0 ] ||
        fail "$name: kestrel-trace.exe ended with $(cat "$out/windows/$name.status"): $(cat "$out/windows/$name.err")"
    # Windows' console writes CRLF only where asked to: the CSV must be the same bytes.
    cmp -s "$out/linux/$name.csv" "$out/windows/$name.csv" ||
        fail "$name: the CSV differs ($(diff "$out/linux/$name.csv" "$out/windows/$name.csv" | head -n 3 | tr '\n' ' '))"
    cmp -s "$golden/$name.csv" "$out/windows/$name.csv" || fail "$name: the CSV is not the golden trace"
    cmp -s "$out/linux/$name-anim.gif" "$out/windows/$name-anim.gif" ||
        fail "$name: the GIF's bytes differ"
    for picture in shot arc; do
        file=$name-$picture.png
        differing=$(compare -metric AE "$out/linux/$file" "$out/windows/$file" null: 2>&1)
        [ "$differing" = 0 ] || fail "$name: $file differs in ${differing} pixels"
        cmp -s "$out/linux/$file" "$out/windows/$file" || pngBytesDiffer=$((pngBytesDiffer + 1))
    done
done
for side in linux windows; do
    dir=$out/$side
    if [ "$side" = linux ]; then
        route() { "$(dirname "$linux")/kestrel-route" "$@"; }
    else
        route() { wine "$(dirname "$windows")/kestrel-route.exe" "$@"; }
    fi
    (cd "$dir" && route --to-tile 6,8 --script route.keys --arc route.png >route.out 2>route.err)
    echo $? >"$dir/route.status"
done
[ "$(cat "$out/windows/route.status")" = 0 ] ||
    fail "kestrel-route.exe ended with $(cat "$out/windows/route.status"): $(cat "$out/windows/route.err")"
# The answer less the time the search took.
for side in linux windows; do
    sed 's/; [0-9.]* s on /; on /' "$out/$side/route.out" >"$out/$side/route.answer"
done
for file in route.answer route.keys; do
    cmp -s "$out/linux/$file" "$out/windows/$file" ||
        fail "kestrel-route.exe: $file differs ($(diff "$out/linux/$file" "$out/windows/$file" | head -n 3 | tr '\n' ' '))"
done
differing=$(compare -metric AE "$out/linux/route.png" "$out/windows/route.png" null: 2>&1)
[ "$differing" = 0 ] || fail "kestrel-route.exe: route.png differs in $differing pixels"

echo "note: $pngBytesDiffer of the PNGs have other bytes than libpng's, the same pixels"
[ "$failures" = 0 ] && echo "kestrel-trace.exe: the golden scripts' CSV and GIFs byte for byte, their PNGs pixel for pixel; kestrel-route.exe: its answer, script and picture"
exit "$failures"
