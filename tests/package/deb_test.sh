#!/bin/sh
# The Debian package as a user gets it: packed from this build, clean for
# lintian (no error), its desktop entries valid, its dependencies met by
# the machine's archive, and its programs working from where they are
# unpacked: the trace tool through its name in /usr/bin gives a golden
# trace, each manual page renders without a warning, and the music lies
# beside the programs, where each looks for it.
#
# usage: deb_test.sh SOURCE_DIR BUILD_DIR VERSION
set -u
source=$1
build=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
pass() { echo "ok: $*"; }
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

deb=$work/kestrel_${version}.deb
if ! sh "$source/packaging/make-deb.sh" "$build" "$version" "$deb" >"$work/make.log" 2>&1; then
    cat "$work/make.log"
    echo "FAIL: packaging/make-deb.sh did not make the package"
    exit 1
fi
pass "packed $(basename "$deb") ($(du -k "$deb" | cut -f1) KB)"

errors=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep '^E:')
[ -z "$errors" ] && pass "lintian reports no error" || fail "lintian: $errors"

[ "$(dpkg-deb -f "$deb" Package)" = kestrel ] && [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] &&
    pass "control: kestrel $version" || fail "control: $(dpkg-deb -f "$deb" Package Version)"
# Every library the programs link is named, so that apt brings it.
for library in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libpng16-16 libgif7 libtomlplusplus3; do
    dpkg-deb -f "$deb" Depends | grep -q "$library" || fail "Depends does not name $library"
done
if apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
    pass "apt can install it here: every dependency is met"
else
    fail "apt-get install --simulate refuses it:"
    tail -n 5 "$work/apt.log"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
for entry in kestrel kestrel-lab; do
    file=$root/usr/share/applications/$entry.desktop
    if [ -f "$file" ] && desktop-file-validate "$file" >"$work/desktop.log" 2>&1 &&
        ! grep -q error "$work/desktop.log"; then
        pass "$entry.desktop is valid"
    else
        fail "$entry.desktop: $(cat "$work/desktop.log" 2>/dev/null)"
    fi
    program=$(sed -n 's/^Exec=//p' "$file")
    [ -x "$root/usr/games/$program" ] || fail "$entry.desktop starts $program, not in /usr/games"
done
[ -f "$root/usr/share/icons/hicolor/64x64/apps/kestrel.png" ] &&
    [ "$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/64x64/apps/kestrel.png")" = 64x64 ] &&
    pass "the icon is 64x64" || fail "no 64x64 icon"

for program in kestrel kestrel-lab kestrel-trace kestrel-route; do
    link=$root/usr/games/$program
    [ -e "$link" ] || link=$root/usr/bin/$program
    target=$(readlink -f "$link")
    [ -x "$target" ] && [ -f "$(dirname "$target")/bgm.mp3" ] ||
        fail "$program: not installed with bgm.mp3 beside it"
done

if "$root/usr/bin/kestrel-trace" --expect "$source/tests/golden/full_jump.csv" \
    "$source/tests/golden/full_jump.keys" >"$work/trace.log" 2>&1; then
    pass "the packaged kestrel-trace gives the golden trace of full_jump.keys"
else
    fail "the packaged kestrel-trace: $(head -n 3 "$work/trace.log")"
fi

for page in man6/kestrel.6 man6/kestrel-lab.6 man1/kestrel-trace.1 man1/kestrel-route.1; do
    file=$root/usr/share/man/$page.gz
    if [ -f "$file" ] && text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" 2>"$work/man.err") &&
        [ ! -s "$work/man.err" ] && printf '%s' "$text" | grep -q '^NAME'; then
        pass "man $(basename "$page") renders ($(printf '%s\n' "$text" | wc -l) lines)"
    else
        fail "man $(basename "$page"): $(cat "$work/man.err" 2>/dev/null)"
    fi
done

[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
