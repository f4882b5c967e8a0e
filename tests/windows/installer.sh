#!/bin/bash
# The Windows installer under Wine, in a prefix made fresh for it: a silent
# install (/S) puts every file into Program Files\KESTREL, byte for byte the
# build's, with the Start-menu shortcuts and the uninstaller registered;
# the game started through its shortcut shows the composed frame on an X
# server of its own (Xvfb) and ends on Escape with exit code 0; the silent
# uninstall leaves nothing of it in the prefix, files or registry.
#
# usage: installer.sh KESTREL_SETUP_EXE FILES_DIR KESTREL_TRACE WINE_ENV OUT_DIR
# (FILES_DIR: the folder the installer was made from)
set -u

setup=$(realpath "$1")
files=$(realpath "$2")
trace=$(realpath "$3")
wineEnv=$(realpath "$4")
out=$5

FIRST_FRAME_TIMEOUT=40
EXIT_TIMEOUT=15
UNINSTALL_TIMEOUT=60

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
gamePid=""
serverPid=""
. "$(dirname "$0")/../e2e/x_server.sh"
. "$(dirname "$0")/../e2e/game_screen.sh"

export WINEPREFIX="/tmp/kestrel-wine-install-$(id -u)-$(printf '%s' "$out" | md5sum | head -c 8)"
# No menu entries on this machine for the shortcuts the installer makes.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset KESTREL_PRESENT KESTREL_SOUND
cleanup() {
    if [ -n "$gamePid" ]; then
        kill "$gamePid" 2>/dev/null
        wait "$gamePid" 2>/dev/null
    fi
    wineserver -k 2>/dev/null
    if [ -n "$serverPid" ]; then
        kill "$serverPid" 2>/dev/null
        wait "$serverPid" 2>/dev/null
    fi
    rm -rf "$WINEPREFIX" "$WINEPREFIX.lock" "$WINEPREFIX.log"
}
trap cleanup EXIT
trap 'exit 2' INT TERM
wineserver -k 2>/dev/null
rm -rf "$WINEPREFIX"
# The X server first: Wine's desktop process belongs to the one it first met.
startXvfb 1920x1080 install
serverPid=$xServerPid
sh "$wineEnv" "$WINEPREFIX" || exit 1

drive=$WINEPREFIX/drive_c
installed="$drive/Program Files/KESTREL"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/KESTREL"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KESTREL'
shipped="kestrel.exe kestrel-lab.exe kestrel-trace.exe kestrel-route.exe bgm.mp3 README.txt"

# --- The silent install -------------------------------------------------------------

wine "$setup" /S >"$out/setup.out" 2>&1
code=$?
[ "$code" = 0 ] && pass "the silent install ends with exit code 0" ||
    fail "the silent install: exit code $code"
for name in $shipped; do
    cmp -s "$files/$name" "$installed/$name" ||
        fail "Program Files\\KESTREL\\$name is missing or not the build's"
done
[ -f "$installed/uninstall.exe" ] || fail "no uninstall.exe"
unexpected=$(cd "$installed" 2>/dev/null && ls | grep -v -x -F "$(printf '%s\n' $shipped uninstall.exe)")
[ -z "$unexpected" ] || fail "installed beside the programs: $unexpected"
for link in "KESTREL.lnk:kestrel.exe" "KESTREL movement lab.lnk:kestrel-lab.exe"; do
    name=${link%%:*}
    target=${link#*:}
    if [ ! -f "$menu/$name" ]; then
        fail "no Start-menu shortcut $name"
    elif ! strings -a -el "$menu/$name" | grep -q -i -F "C:\\Program Files\\KESTREL\\$target"; then
        fail "the shortcut $name does not start $target"
    fi
done
uninstallString=$(wine reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r' |
    sed -n 's/.*REG_SZ[[:space:]]*//p')
[ "$uninstallString" = '"C:\Program Files\KESTREL\uninstall.exe"' ] ||
    fail "the uninstaller is not registered: UninstallString is '$uninstallString'"
[ "$failures" = 0 ] && pass "installed: $shipped, uninstall.exe, the two shortcuts, the registered uninstaller"

# --- The installed game, started through its shortcut ---------------------------------

placeGameFrame
expectFrame '-\n' "$out/expected-standing.png"
expectScreen "$out/expected-standing.png" "$out/expected-screen.png"
# Started as its shortcut starts it, without sound (the test has no audio
# device to count on). Wine's start of the shortcut itself returns before
# the game ends, with no exit code to wait for.
(cd "$installed" && exec env KESTREL_SOUND=off wine 'C:\Program Files\KESTREL\kestrel.exe') \
    >"$out/game.out" 2>"$out/game.err" &
gamePid=$!
if waitForScreen "$out/expected-screen.png" "$FIRST_FRAME_TIMEOUT" "$out/game.png"; then
    pass "the installed game shows the composed frame at scale $scale"
    xdotool key Escape
    waitForExit gamePid "$EXIT_TIMEOUT"
    [ "$code" = 0 ] && pass "Escape ends the installed game with exit code 0" ||
        fail "the installed game: Escape gave exit code $code, expected 0"
else
    fail "the installed game did not show the composed frame"
    cat "$out/game.err"
    waitForExit gamePid 0
fi

# --- The silent uninstall -----------------------------------------------------------

# The uninstaller runs from a copy of itself in the temporary folder and
# returns at once: what it removes is waited for, and then the copy, which
# it leaves to be deleted at the next start of Windows.
wine "C:\\Program Files\\KESTREL\\uninstall.exe" /S >"$out/uninstall.out" 2>&1
waitFor "$UNINSTALL_TIMEOUT" eval '[ ! -e "$installed" ] && [ ! -e "$menu" ]'
uninstallerCopy() {
    pgrep -f 'nsu[0-9]*\.tmp.Un\.exe' >/dev/null
}
waitFor "$UNINSTALL_TIMEOUT" eval '! uninstallerCopy'
wine wineboot -r >/dev/null 2>&1
# The registry is written to the prefix's files when the wineserver ends.
wineserver -k
[ ! -e "$installed" ] || fail "after the uninstall Program Files\\KESTREL holds: $(ls "$installed")"
[ ! -e "$menu" ] || fail "after the uninstall the Start menu's KESTREL folder is still there"
wine reg query "$key" >/dev/null 2>&1 && fail "after the uninstall its registry key is still there"
left=$(find "$drive" \( -iname '*kestrel*' -o -name 'Un.exe' \) 2>/dev/null)
[ -z "$left" ] || fail "after the uninstall: $left"
leftInRegistry=$(grep -i -h 'kestrel' "$WINEPREFIX"/*.reg 2>/dev/null)
[ -z "$leftInRegistry" ] || fail "after the uninstall the registry still names it: $leftInRegistry"
[ "$failures" = 0 ] && pass "the silent uninstall leaves nothing of it"

if [ "$failures" != 0 ]; then
    echo "$failures check(s) failed; captures and logs in $out"
    exit 1
fi
exit 0
