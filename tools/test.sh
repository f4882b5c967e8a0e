#!/bin/sh
# Runs every test of the build folder $1 with $2 jobs, as `make test` does,
# keeping the output in $1/test.log as well. A test that fails is run once
# more: the real-window tests wait on X servers, Wine and Mesa, and on a
# machine busier than any limit foresaw one of them can miss its time. Such
# a test is never hidden: the end of the output names every test that
# failed before it passed, and the Windows test programs that Wine did not
# start and tools/wine-run.sh ran again.
#
# usage: test.sh BUILD JOBS
set -u
build=$1
jobs=$2
log=$build/test.log
status_file=$(mktemp) || exit 1
trap 'rm -f "$status_file"' EXIT
{
    (cd "$build" && ctest --output-on-failure --repeat until-pass:2 -j "$jobs") 2>&1
    echo $? >"$status_file"
} | tee "$log"
status=$(cat "$status_file")
again=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*' "$log" |
    sed -E 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .*\*\*\*([A-Za-z]+).*/  \1 (\2)/' | sort -u)
if [ -n "$again" ]; then
    echo
    echo "Tests that failed once (each was run again; $log has their output):"
    echo "$again"
fi
if [ -s "$build/windows/wine-retries.log" ]; then
    echo
    echo "Runs under Wine made again ($build/windows/wine-retries.log):"
    cat "$build/windows/wine-retries.log"
fi
exit "$status"
