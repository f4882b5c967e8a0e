#!/bin/sh
# Packs the programs of build folder BUILD into a Debian package, OUT
# (kestrel_VERSION_ARCH.deb): the four programs in /usr/bin, the music in
# /usr/share/kestrel (where the installed game looks for it), the desktop
# entries, the icon and the AppStream metadata for the menus and software
# centres, and a manual page for each program, made from its --help.
#
# usage: packaging/make-deb.sh BUILD VERSION OUT
set -eu
build=$(cd "$1" && pwd)
version=$2
out=$3
here=$(cd "$(dirname "$0")/.." && pwd)
package=$here/packaging/debian

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/kestrel" \
    "$root/usr/share/applications" "$root/usr/share/metainfo" \
    "$root/usr/share/icons/hicolor/64x64/apps" "$root/usr/share/man/man1" \
    "$root/usr/share/man/man6" "$root/usr/share/doc/kestrel"

# The game and the lab are games (section 6 of the manual), the tools
# commands (section 1).
programs="kestrel:6 kestrel-lab:6 kestrel-trace:1 kestrel-route:1"
for entry in $programs; do
    install -m 755 -s "$build/${entry%:*}" "$root/usr/bin/${entry%:*}"
done
install -m 644 "$here/game/res/bgm.mp3" "$root/usr/share/kestrel/bgm.mp3"

install -m 644 "$package/kestrel.desktop" "$package/kestrel-lab.desktop" \
    "$root/usr/share/applications/"
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u -d "@$stamp" +%F)/" \
    "$package/kestrel.metainfo.xml" >"$root/usr/share/metainfo/kestrel.metainfo.xml"
# The icon: the character standing (the sheet's second cell, 64 pixels
# square), from the sheet the game draws, its colour key made transparent.
"$build/kestrel-artgen" "$here/game/res/art/kestrel.art" --png "$work/sheet.png" --png-scale 1 \
    >/dev/null
key=$(convert "$work/sheet.png" -format '%[pixel:p{0,0}]' info:)
convert "$work/sheet.png" -crop 64x64+64+0 +repage -transparent "$key" -strip \
    "$root/usr/share/icons/hicolor/64x64/apps/kestrel.png"

for entry in $programs; do
    name=${entry%:*}
    section=${entry#*:}
    help2man --no-info --section="$section" --version-string="$version" \
        --name="$(sed -n "s/^$name: //p" "$package/program-names.txt")" \
        "$build/$name" | gzip -9n >"$root/usr/share/man/man$section/$name.$section.gz"
done

install -m 644 "$package/copyright" "$root/usr/share/doc/kestrel/copyright"
printf 'kestrel (%s) unstable; urgency=medium\n\n  * Packed from the source tree.\n\n -- KESTREL developers <kestrel-dev@example.org>  %s\n' \
    "$version" "$(date -R -d "@$stamp")" | gzip -9n >"$root/usr/share/doc/kestrel/changelog.gz"

# The libraries the programs link, as Debian names them.
mkdir -p "$work/debian"
printf 'Source: kestrel\n\nPackage: kestrel\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O $(for entry in $programs; do
    printf ' -e%s' "$root/usr/bin/${entry%:*}"
done) 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
arch=$(dpkg --print-architecture)
size=$(du -sk "$root/usr" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$depends/" \
    -e "s/@SIZE@/$size/" "$package/control" >"$root/DEBIAN/control"

dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null
echo "$out"
