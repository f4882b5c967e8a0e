#!/bin/sh
# Installs the Debian packages listed in tools/debian-packages.txt that are
# missing: as root directly, otherwise through sudo; when neither can be
# used, prints the one apt-get line to run and fails. Then the npm packages
# of the page's tests (tests/web/package-lock.json), when they are not
# there yet.
set -eu
here=$(dirname "$0")
list="$here/debian-packages.txt"
isMissing() {
    ! dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}
missing=""
for pkg in $(sed '/^#! no-recommends/q' "$list" | grep -v '^#'); do
    isMissing "$pkg" && missing="$missing $pkg"
done
# Those after the marker line: without their recommended packages.
lean=""
for pkg in $(sed '1,/^#! no-recommends/d' "$list" | grep -v '^#'); do
    isMissing "$pkg" && lean="$lean $pkg"
done
npmPackages() {
    if ! command -v npm >/dev/null 2>&1; then
        echo "No npm: the page's browser tests will be left out"
    elif [ ! -d "$here/../tests/web/node_modules/playwright-core" ]; then
        echo "Installing the npm packages of tests/web"
        # Only the browser tests need them: without the registry the game and
        # the rest still build and run.
        (cd "$here/../tests/web" && npm ci --no-audit --no-fund --loglevel=error) ||
            echo "npm ci failed in tests/web: the page's browser tests will be left out" >&2
    fi
}
if [ -z "$missing$lean" ]; then
    npmPackages
    exit 0
fi
if [ "$(id -u)" = 0 ]; then
    run=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    run="sudo"
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
    run="sudo"
else
    echo "Please run: sudo apt-get install -y$missing${lean:+ && sudo apt-get install -y --no-install-recommends$lean}" >&2
    exit 1
fi
echo "Installing missing Debian packages:$missing$lean"
$run env DEBIAN_FRONTEND=noninteractive apt-get update -qq
if [ -n "$missing" ]; then
    $run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
fi
if [ -n "$lean" ]; then
    $run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $lean
fi
npmPackages
