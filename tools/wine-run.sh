#!/bin/sh
# Runs a Windows program of the build under Wine, in the prefix $1 (made
# ready first by wine-env.sh), and gives back its output and its exit
# status. The program writes into files, which are then copied to our own
# output: no process Wine starts beside the program can hold the caller's
# pipes open after the program ends. A listing of the tests
# (--gtest_list_tests, which the build reads to register them) is tried up
# to three times, each for at most 90 s: a Wine process now and then fails
# to start on a busy machine, and a listing is safe to repeat. A failure
# ends with one line naming the program, its status and how long it ran.
#
# usage: wine-run.sh PREFIX PROGRAM [ARGUMENT ...]
set -u
prefix=$1
shift
sh "$(dirname "$0")/wine-env.sh" "$prefix" >/dev/null || exit 1
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
tries=1
limit=""
for arg in "$@"; do
    if [ "$arg" = --gtest_list_tests ]; then
        tries=3
        limit="timeout -k 5 90"
    fi
done
out=$(mktemp) || exit 1
err=$(mktemp) || { rm -f "$out"; exit 1; }
trap 'rm -f "$out" "$err"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
try=1
while :; do
    start=$(date +%s)
    $limit wine "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" = 0 ] || [ "$try" -ge "$tries" ]; then
        break
    fi
    echo "wine-run.sh: $1 ended with status $status (try $try of $tries); trying again" >&2
    cat "$err" >&2
    try=$((try + 1))
done
cat "$out"
cat "$err" >&2
if [ "$status" != 0 ]; then
    echo "wine-run.sh: $1 ended with status $status after $(($(date +%s) - start)) s" >&2
fi
exit "$status"
