#!/bin/sh
# Makes the Wine prefix $1 ready for the Windows build's programs: created
# on first use (7 to 10 s), quiet, with no offer to install Mono or Gecko;
# its wineserver running (it stays 600 s after the last program ends); its
# Windows session started. After this, a program run in the prefix starts
# at once and starts nothing beside itself.
#
# All of it is done by one caller at a time (a lock on $1.lock), before
# any program of ours runs in the prefix:
# - Debian's Wine gives the wineserver's folder a random name, which the
#   first Wine process of a prefix writes into $1/wineserver. Two Wine
#   processes that start together on a prefix without that file can each
#   make a folder of their own: the prefix then has two wineservers, each
#   with its own processes and its own copy of the registry.
# - The first program of a wineserver starts Wine's services (services.exe,
#   plugplay.exe, winedevice.exe and more), which live as long as the
#   wineserver and keep every descriptor that program had: a caller that
#   reads the program's output through a pipe waits for them. The session
#   is started here instead, by wineboot, with its output in $1.log.
# No Wine process keeps the lock's descriptor, and the wineserver gets none
# of our standard streams.
#
# usage: wine-env.sh PREFIX... (several are made ready side by side)
set -eu
if [ $# -gt 1 ]; then
    pids=""
    for prefix in "$@"; do
        sh "$0" "$prefix" &
        pids="$pids $!"
    done
    status=0
    for pid in $pids; do
        wait "$pid" || status=1
    done
    exit "$status"
fi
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
log=$prefix.log
exec 9>"$prefix.lock"
flock 9
# The wineserver returns once it listens; 2 means one runs already. (The
# timeout goes right after -p: Debian's wrapper passes "-p 600", with a
# space, as "persistent for ever".)
started=0
wineserver -p600 </dev/null >/dev/null 2>&1 9>&- || started=$?
case $started in
0) session=new ;;
2) session=running ;;
*)
    echo "wine-env.sh: the wineserver of $prefix did not start (status $started)" >&2
    exit 1
    ;;
esac
if [ ! -f "$prefix/.update-timestamp" ]; then
    wineboot -i </dev/null >"$log" 2>&1 9>&- || { cat "$log" >&2; exit 1; }
elif [ "$session" = new ]; then
    wineboot </dev/null >"$log" 2>&1 9>&- || { cat "$log" >&2; exit 1; }
fi
flock -u 9
exec 9>&-
echo "Wine prefix $prefix ready ($(wine --version))"
