#!/bin/sh
# Runs a test program of the Windows build (a GoogleTest program) under
# Wine, in the prefix $1 (made ready first by wine-env.sh), and gives back
# its output and its exit status. The program writes into files, which are
# then copied to our own output: no process Wine starts beside the program
# can hold the caller's pipes open after the program ends.
#
# Whether the program ran at all is told by GoogleTest's premature-exit
# file (TEST_PREMATURE_EXIT_FILE), which GoogleTest writes when it starts
# and removes when it ends normally. Written here first, with a mark of our
# own, the file tells three cases apart:
# - still our mark: the program never reached GoogleTest. Wine did not start
#   it (on a busy machine a Wine process now and then ends within
#   milliseconds, with no output, status 1) or it died before its main. The
#   run is tried again, up to three times in all: a program that did not
#   start has done nothing, and one that cannot start fails every time.
# - GoogleTest's mark: the program ended before GoogleTest had finished (a
#   crash, an exit from within a test, a lost wineserver): a failure, even
#   with status 0, never tried again.
# - no file: GoogleTest ran to its end, and the status is the program's.
# A listing of the tests (--gtest_list_tests), which the build reads to
# register them and which judges nothing, is tried again after any
# failure, each try for at most 90 s. Every try that failed is named on
# stderr, with its status, its time and Wine's messages; a try that is
# made again is also noted in $KESTREL_WINE_RETRY_LOG when that is set.
#
# usage: wine-run.sh PREFIX PROGRAM [ARGUMENT ...]
set -u
prefix=$1
shift
here=$(dirname "$0")
listing=0
limit=""
for arg in "$@"; do
    if [ "$arg" = --gtest_list_tests ]; then
        listing=1
        limit="timeout -k 5 90"
    fi
done
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
out=$dir/out
err=$dir/err
mark=$dir/gtest-running
# The same file as the program sees it: Wine's drive Z: is the root.
TEST_PREMATURE_EXIT_FILE=Z:$(printf '%s' "$mark" | sed 's|/|\\|g')
export TEST_PREMATURE_EXIT_FILE
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
tries=3
try=1
while :; do
    start=$(date +%s)
    : >"$out"
    if sh "$here/wine-env.sh" "$prefix" >/dev/null 2>"$err"; then
        printf 'not started' >"$mark"
        $limit wine "$@" >"$out" 2>>"$err"
        status=$?
        if [ ! -e "$mark" ]; then
            ran="GoogleTest finished"
        elif [ "$(cat "$mark")" = "not started" ]; then
            ran="never reached GoogleTest"
        else
            ran="ended before GoogleTest finished"
        fi
    else
        status=$?
        ran="not started: the prefix was not made ready"
    fi
    seconds=$(($(date +%s) - start))
    [ "$ran" = "GoogleTest finished" ] && [ "$status" = 0 ] && break
    again=0
    if [ "$try" -lt "$tries" ]; then
        case $ran in
        "GoogleTest finished" | ended*) again=$listing ;;
        *) again=1 ;;
        esac
    fi
    [ "$again" = 1 ] || break
    note="$1 (try $try of $tries): $ran, status $status after $seconds s"
    echo "wine-run.sh: $note; trying again" >&2
    cat "$err" >&2
    if [ -n "${KESTREL_WINE_RETRY_LOG:-}" ]; then
        echo "$(date '+%F %T') $note; stderr: $(head -c 300 "$err" | tr '\n' '|')" \
            >>"$KESTREL_WINE_RETRY_LOG"
    fi
    try=$((try + 1))
    sleep 1
done
cat "$out"
cat "$err" >&2
if [ "$ran" != "GoogleTest finished" ] || [ "$status" != 0 ]; then
    echo "wine-run.sh: $1: $ran, status $status after $seconds s (try $try of $tries)" >&2
    # A program that did not run to its end has not passed, whatever its status.
    [ "$status" = 0 ] && status=1
fi
exit "$status"
