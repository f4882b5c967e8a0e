#!/bin/sh
# Builds everything in the build folder $1 with $2 jobs, as `make build`
# does, keeping the output in $1/build.log as well. When the build fails,
# the last lines printed are its first errors, each with its line in the
# log, so that a failure is explained even where only the end of the
# output is kept.
#
# usage: build.sh BUILD JOBS
set -u
build=$1
jobs=$2
log=$build/build.log
status_file=$(mktemp) || exit 1
trap 'rm -f "$status_file"' EXIT
{
    cmake --build "$build" -j "$jobs" 2>&1
    echo $? >"$status_file"
} | tee "$log"
status=$(cat "$status_file")
if [ "$status" != 0 ]; then
    echo
    echo "The build failed (status $status). Its first errors ($log, by line):"
    grep -n -E "error:|Error [0-9]|CMake Error|Error running|Result:|wine-run.sh:" "$log" | head -n 25
fi
exit "$status"
