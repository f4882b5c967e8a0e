#!/bin/sh
# The runner of the Windows tests (tools/wine-run.sh) on a probe program
# (tests/windows/wine_run_probe.cpp): a test that passes or fails, also
# after GoogleTest has finished, is run once and keeps its status; a
# program that ends within its test fails even with status 0; a program
# that never reaches GoogleTest is tried three times in all, each retry
# named on stderr and in the retry log, and fails even with status 0; a
# listing of the tests is tried again after any failure.
#
# usage: wine_run_test.sh WINE_RUN PROBE_EXE
set -u
run=$1
probe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# MODE ARGUMENT STATUS STDOUT_LINE VERDICT RETRIES
# STDOUT_LINE: a line the program's output must hold ("" for none at all;
# the program ends its lines with CR LF);
# VERDICT: the runner's last line on stderr ("" for no such line).
check() {
    mode=$1 arg=$2 want_status=$3 want_line=$4 want_verdict=$5 want_retries=$6
    : >"$work/retries"
    status=0
    # shellcheck disable=SC2086
    KESTREL_PROBE=$mode KESTREL_WINE_RETRY_LOG=$work/retries "$run" "$probe" $arg \
        >"$work/out" 2>"$work/err" || status=$?
    verdict=$(grep '^wine-run.sh: ' "$work/err" | grep -v 'trying again$' | tail -n 1)
    retries=$(grep -c 'trying again$' "$work/err")
    logged=$(wc -l <"$work/retries")
    problem=""
    [ "$status" = "$want_status" ] || problem="$problem status $status, expected $want_status;"
    if [ -z "$want_line" ]; then
        [ -s "$work/out" ] && problem="$problem output where none was expected;"
    elif ! tr -d '\r' <"$work/out" | grep -q -x -F -- "$want_line"; then
        problem="$problem no line \"$want_line\" in the output;"
    fi
    case $verdict in
    "wine-run.sh: $probe: $want_verdict after "*) ;;
    "") [ -z "$want_verdict" ] || problem="$problem no verdict, expected \"$want_verdict\";" ;;
    *)
        if [ -z "$want_verdict" ]; then
            problem="$problem verdict \"$verdict\" where none was expected;"
        else
            problem="$problem verdict \"$verdict\", expected \"$want_verdict\";"
        fi
        ;;
    esac
    [ "$retries" = "$want_retries" ] || problem="$problem $retries retries, expected $want_retries;"
    [ "$logged" = "$want_retries" ] || problem="$problem $logged retries logged, expected $want_retries;"
    if [ -n "$problem" ]; then
        echo "FAIL: $mode $arg:$problem"
        sed 's/^/    stderr: /' "$work/err"
        failed=1
    else
        echo "ok: $mode $arg: status $status${verdict:+, \"$verdict\"}, $retries retries"
    fi
}

check pass "" 0 "[  PASSED  ] 1 test." "" 0
check pass --gtest_list_tests 0 "  DoesWhatItIsTold" "" 0
check fail "" 1 "[  FAILED  ] Probe.DoesWhatItIsTold" "GoogleTest finished, status 1" 0
check fail-at-exit "" 5 "[  PASSED  ] 1 test." "GoogleTest finished, status 5" 0
check fail-at-exit --gtest_list_tests 5 "  DoesWhatItIsTold" "GoogleTest finished, status 5" 2
check exit-in-test "" 1 "[ RUN      ] Probe.DoesWhatItIsTold" \
    "ended before GoogleTest finished, status 0" 0
check before-main:7 "" 7 "" "never reached GoogleTest, status 7" 2
check before-main:0 "" 1 "" "never reached GoogleTest, status 0" 2
check before-main:0 --gtest_list_tests 1 "" "never reached GoogleTest, status 0" 2
exit "$failed"
