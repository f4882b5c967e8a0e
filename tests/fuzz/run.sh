#!/bin/bash
# Runs each fuzz target for a while, then folds what it found into the stored
# corpus, minimised: the hand-written seed-* inputs stay, and of the rest only
# the inputs that add coverage beyond them are kept.
#
# usage: run.sh BUILD_DIR SECONDS SOURCE_DIR
set -u
build=$1
seconds=$2
source=$3
status=0

# Short inputs reach every rule of each format (a bitmap's header and palette
# are 40 + 1024 bytes at most) and keep each execution cheap.
fuzzOne() {
    local kind=$1 maxLen=$2 target="$build/kestrel-fuzz-$1" stored="$source/tests/fuzz/corpus/$1"
    local work="$build/fuzz-$1" log="$build/fuzz-$1.log"
    rm -rf "$work" && mkdir -p "$work/found" "$work/merged" "$work/crashes"
    # The found inputs start from the stored ones so the run goes deeper.
    cp "$stored"/* "$work/found/"
    if ! "$target" -max_total_time="$seconds" -max_len="$maxLen" -print_final_stats=1 \
        -artifact_prefix="$work/crashes/" "$work/found" >"$log" 2>&1; then
        echo "$kind: the target failed; see $log and $work/crashes/"
        tail -n 30 "$log"
        return 1
    fi
    cp "$stored"/seed-* "$work/merged/"
    "$target" -merge=1 "$work/merged" "$work/found" >"$work/merge.log" 2>&1 || {
        echo "$kind: merge failed; see $work/merge.log"
        return 1
    }
    find "$stored" -type f ! -name 'seed-*' -delete
    find "$work/merged" -type f ! -name 'seed-*' -exec cp {} "$stored/" \;
    local runs cov ft
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    echo "$kind: $runs executions in $seconds s, coverage $cov edges ($ft features)," \
        "stored corpus $(find "$stored" -type f | wc -l) files" \
        "($(cat "$stored"/* | wc -c) bytes)"
}

fuzzOne bitmap 2048 &
bitmapPid=$!
fuzzOne script 256 &
scriptPid=$!
# A tuning file of every entry is some 4 KB; a recovery file's rules show
# in a few headings and runs.
fuzzOne tuning 4096 &
tuningPid=$!
fuzzOne recovery 512 &
recoveryPid=$!
wait "$bitmapPid" || status=1
wait "$scriptPid" || status=1
wait "$tuningPid" || status=1
wait "$recoveryPid" || status=1
exit $status
