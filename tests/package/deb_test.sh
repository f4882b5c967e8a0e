#!/bin/bash
# The Debian package as a user gets it: packed from this build, clean for
# lintian and appstreamcli (no error), its desktop entries valid, its
# dependencies met by the machine's archive, each manual page rendering
# without a warning. Then installed into this machine with apt-get, as a
# user does: the installed game on an X server of its own shows the frame
# the core composes and ends on Escape with exit code 0, the installed trace
# tool replays a golden script, man finds the pages; and apt-get remove
# leaves none of its files behind. The install needs root and changes the
# machine, so it runs only in CI or when KESTREL_TEST_INSTALL=1 asks for it,
# and never over a kestrel package already installed.
#
# usage: deb_test.sh SOURCE_DIR BUILD_DIR VERSION
set -u
source=$1
build=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# pass, fail and the waits of the real-window tests.
. "$source/tests/e2e/x_server.sh"
. "$source/tests/e2e/game_screen.sh"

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
    [ -x "$root/usr/bin/$program" ] || fail "$entry.desktop starts $program, not in /usr/bin"
done
if appstreamcli validate --no-net "$root/usr/share/metainfo/kestrel.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || ! grep -q 'errors:' "$work/appstream.log"; then
    pass "the AppStream metadata has no error"
else
    fail "appstreamcli: $(cat "$work/appstream.log")"
fi
[ "$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/64x64/apps/kestrel.png" 2>/dev/null)" = 64x64 ] &&
    pass "the icon is 64x64" || fail "no 64x64 icon"
for program in kestrel kestrel-lab kestrel-trace kestrel-route; do
    [ -x "$root/usr/bin/$program" ] || fail "$program is not in /usr/bin"
done
[ -f "$root/usr/share/kestrel/bgm.mp3" ] || fail "no /usr/share/kestrel/bgm.mp3"

for page in man6/kestrel.6 man6/kestrel-lab.6 man1/kestrel-trace.1 man1/kestrel-route.1; do
    file=$root/usr/share/man/$page.gz
    if [ -f "$file" ] && text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" 2>"$work/man.err") &&
        [ ! -s "$work/man.err" ] && printf '%s' "$text" | grep -q '^NAME' &&
        printf '%s' "$text" | grep -q -- '--help'; then
        pass "man $(basename "$page") renders ($(printf '%s\n' "$text" | wc -l) lines)"
    else
        fail "man $(basename "$page"): $(cat "$work/man.err" 2>/dev/null)"
    fi
done

# --- Installed into this machine --------------------------------------------------

if [ "$(id -u)" != 0 ] || { [ "${CI:-}" != true ] && [ "${KESTREL_TEST_INSTALL:-}" != 1 ]; }; then
    echo "note: the install into this machine is left out (it runs as root in CI, or with KESTREL_TEST_INSTALL=1)"
elif dpkg-query -W -f='${Status}' kestrel 2>/dev/null | grep -q 'install ok installed'; then
    echo "note: a kestrel package is installed here already; the install is left out"
else
    if apt-get install -y -q --no-install-recommends "$deb" >"$work/install.log" 2>&1; then
        pass "apt-get install ./$(basename "$deb")"
    else
        fail "apt-get install: $(tail -n 3 "$work/install.log")"
    fi
    files=$(dpkg-query -L kestrel | while read -r f; do [ -f "$f" ] && echo "$f"; done)
    if kestrel-trace --expect "$source/tests/golden/full_jump.csv" \
        "$source/tests/golden/full_jump.keys" >"$work/trace.log" 2>&1; then
        pass "the installed kestrel-trace replays full_jump.keys to its golden trace"
    else
        fail "the installed kestrel-trace: $(head -n 3 "$work/trace.log")"
    fi
    man -w kestrel-route >/dev/null 2>&1 && pass "man -w kestrel-route: $(man -w kestrel-route)" ||
        fail "man does not find kestrel-route's page"

    # The installed game, started by its name from a folder without the
    # music, on an X server of its own.
    trace=$build/kestrel-trace
    out=$work/screen
    mkdir -p "$out"
    gamePid=""
    startXvfb 1280x960 installed
    placeGameFrame >/dev/null
    expectFrame '-\n' "$out/standing.png"
    expectScreen "$out/standing.png" "$out/expected-screen.png"
    # SDL's disk driver writes what the game plays to a file: standing still,
    # the game plays nothing but its music, so any sound there is the music
    # it found in /usr/share/kestrel.
    (cd "$out" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sound.raw" kestrel) \
        >"$out/game.out" 2>"$out/game.err" &
    gamePid=$!
    if waitForScreen "$out/expected-screen.png" 30 "$out/capture.png"; then
        pass "the installed game shows the frame the core composes"
    else
        fail "the installed game does not show the composed frame"
    fi
    xdotool key Escape
    waitForExit gamePid 15
    [ "$code" = 0 ] && pass "Escape ends the installed game with exit code 0" ||
        fail "the installed game: exit code $code after Escape; $(cat "$out/game.err")"
    loud=$(tr -d '\000' <"$out/sound.raw" 2>/dev/null | wc -c)
    [ "$loud" -gt 0 ] && pass "the installed game plays its music ($loud bytes of sound)" ||
        fail "the installed game played no music"
    kill "$xServerPid" 2>/dev/null
    wait "$xServerPid" 2>/dev/null

    if apt-get remove -y -q kestrel >"$work/remove.log" 2>&1; then
        pass "apt-get remove kestrel"
    else
        fail "apt-get remove: $(tail -n 3 "$work/remove.log")"
    fi
    left=$(for f in $files; do [ -e "$f" ] && echo "$f"; done)
    [ -z "$left" ] && [ ! -e /usr/share/kestrel ] &&
        pass "nothing of its $(echo "$files" | wc -l) files is left" || fail "left behind: $left"
fi

[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
