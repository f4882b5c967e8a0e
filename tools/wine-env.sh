#!/bin/sh
# Makes the Wine prefix $1 ready for the Windows build's programs and keeps
# its wineserver running for a while, so that each program run under Wine
# starts at once: created on first use (7 to 10 s), quiet, with no offer to
# install Mono or Gecko. The wineserver is started here, detached from our
# standard streams: a wineserver started by a test would hold the test's
# output open after the test ends.
#
# usage: wine-env.sh PREFIX
set -eu
prefix=$1
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
# Wine refuses a prefix that is not its user's.
if [ ! -O "$prefix" ]; then
    echo "wine-env.sh: $prefix is not owned by $(id -un)" >&2
    exit 1
fi
wineserver -p 300 </dev/null >/dev/null 2>&1 &
# One maker of the prefix at a time: the build lists two test programs at
# once, and a program must not start in a prefix that is still being made.
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.update-timestamp" ]; then
    wineboot -i </dev/null >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; exit 1; }
fi
flock -u 9
exec 9>&-
echo "Wine prefix $prefix ready ($(wine --version))"
