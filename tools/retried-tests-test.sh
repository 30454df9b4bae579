#!/usr/bin/env bash
# Checks tools/retried-tests.sh on CTest's console output and LastTest.log,
# written here as CTest 3.25 writes them: which failed runs get one more run,
# and which first runs may pass on their retry and which fail the run.
#   usage: retried-tests-test.sh
set -uo pipefail
script="$(dirname "$0")/retried-tests.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# run N: begins run N (1 forgets the runs before); the tests of a run follow
# as "ran" lines, then "summary" (none for a run CTest did not finish).
runs=0
run() {
    runs=$1
    [ "$runs" != 1 ] || rm -f "$dir"/*
    console=$dir/console$runs log=$dir/log$runs
    printf 'Test project /build/windows\n' >"$console"
    printf 'Start testing: Dec 15 04:17 UTC\n----------------------------------------------------------\n' >"$log"
    count=0 passed=0 failed_list="" skipped_list=""
}

# ran NAME SECONDS RESULT [OUTPUT LINE...]: the test's console line and its
# record in the log. RESULT: Passed, Failed, Timeout or Not Run, Pass
# Reason or Fail Reason for a test with a PASS_REGULAR_EXPRESSION, or
# Skipped for one whose SKIP_REGULAR_EXPRESSION was found. CTest
# prints a failed test's output after its console line (--output-on-failure).
ran() {
    local name=$1 seconds=$2 result=$3 word logged=Failed
    shift 3
    count=$((count + 1))
    case $result in
    Passed) word="   Passed  " logged=Passed ;;
    "Pass Reason") word="   Passed  " logged="Pass Reason" ;;
    Failed) word="***Failed  " ;;
    "Fail Reason") word="***Failed  Required regular expression not found. Regex=[checked
]  " logged="Fail Reason" ;;
    Timeout) word="***Timeout " ;;
    "Not Run") word="***Not Run " logged=Passed ;;
    Skipped) word="***Skipped " logged="Skip Reason" ;;
    esac
    if [ "$word" = "   Passed  " ]; then
        passed=$((passed + 1))
    elif [ "$result" = Skipped ]; then
        # CTest counts a skipped test among those that passed.
        passed=$((passed + 1))
        skipped_list="$skipped_list$(printf '\t%3d - %s (Skipped)' "$count" "$name")
"
    else
        failed_list="$failed_list$(printf '\t%3d - %s (%s)' "$count" "$name" "${result% Reason}")
"
    fi
    local padded="$name ................................"
    [ "$result" != "Not Run" ] || printf 'Unable to find executable: /build/windows/%s.exe\n' "$name" >>"$console"
    { printf '      Start %2d: %s\n' "$count" "$name"
      printf '%2d/%2d Test %3s: %s%s%6.2f sec\n' "$count" 99 "#$count" "${padded:0:34}" "$word" "$seconds"
      if [ "$word" != "   Passed  " ]; then
          [ $# = 0 ] || printf '%s\n' "$@"
          printf '\n'
      fi; } >>"$console"

    if [ "$result" = "Not Run" ]; then
        printf 'Unable to find executable: /build/windows/%s.exe\n' "$name"
        printf '%d/99 Testing: %s\n%d/99 Test: %s\nCommand: ""\n' "$count" "$name" "$count" "$name"
        printf 'Directory: /build/windows\n"%s" start time: \nOutput:\n' "$name"
    else
        printf '%d/99 Testing: %s\n%d/99 Test: %s\nCommand: "wine-run" "%s.exe"\n' \
            "$count" "$name" "$count" "$name" "$name"
        printf 'Directory: /build/windows\n"%s" start time: Dec 15 04:17 UTC\nOutput:\n' "$name"
    fi >>"$log"
    { printf -- '----------------------------------------------------------\n'
      [ $# = 0 ] || printf '%s\n' "$@"
      printf '<end of output>\nTest time = %6.2f sec\n' "$seconds"
      printf -- '----------------------------------------------------------\n'
      case $logged in
      Passed | Failed) printf 'Test %s.\n' "$logged" ;;
      "Pass Reason") printf 'Test Pass Reason:\nRequired regular expression found. Regex=[checked]\n' ;;
      "Fail Reason") printf 'Test Fail Reason:\nRequired regular expression not found. Regex=[checked\n]\n' ;;
      "Skip Reason") printf 'Test Pass Reason:\nSkip regular expression found in output. Regex=[skipped]\n' ;;
      esac
      printf '"%s" end time: Dec 15 04:17 UTC\n' "$name"
      printf '"%s" time elapsed: 00:00:01\n' "$name"
      printf -- '----------------------------------------------------------\n\n'; } >>"$log"
}

# summary [COUNT]: CTest's summary of the run, for COUNT tests (those that ran
# unless told).
summary() {
    local total=${1:-$count} percent=$(((passed * 200 / count + 1) / 2))
    [ "$passed" = "$count" ] || [ "$percent" -le 99 ] || percent=99
    printf '\n%d%% tests passed, %d tests failed out of %d\n\nTotal Test time (real) = 700.00 sec\n' \
        "$percent" $((count - passed)) "$total" >>"$console"
    [ -z "$skipped_list" ] || printf '\nThe following tests did not run:\n%s' "$skipped_list" >>"$console"
    [ -z "$failed_list" ] || printf '\nThe following tests FAILED:\n%sErrors while running CTest\n' \
        "$failed_list" >>"$console"
    printf 'End testing: Dec 15 04:29 UTC\n' >>"$log"
}

# The files of the runs so far, in order.
logs() {
    local r
    for ((r = 1; r <= runs; r++)); do printf '%s\n%s\n' "$dir/console$r" "$dir/log$r"; done
}

failures=0
# expect WHAT STATUS LINE...: the script's verdict on the runs so far.
expect() {
    local what=$1 status=$2 out got wanted
    shift 2
    wanted=$(printf '%s\n' "$@")
    mapfile -t files < <(logs)
    out=$("$script" "${files[@]}")
    got=$?
    if [ "$got" != "$status" ] || [ "$out" != "$wanted" ]; then
        echo "FAILED: $what: status $got (wanted $status), output:"
        printf '%s\n' "$out"
        failures=$((failures + 1))
    fi
}

# expect_rerun WHAT REGEX: the script's regular expression for run 1.
expect_rerun() {
    local what=$1 regex=$2 out got
    out=$("$script" --rerun-regex "$dir/console1" "$dir/log1")
    got=$?
    if [ "$got" != 0 ] || [ "$out" != "$regex" ]; then
        echo "FAILED: $what: status $got, regular expression '$out' (wanted '$regex')"
        failures=$((failures + 1))
    fi
}

# One more run goes only to a failed run that printed nothing; names are
# quoted for CTest's -R. CTest logs a timed-out test at about its limit,
# either side of it (599.2 to 600.3 s for 600 s), and a test it could not
# start as passed: their console lines tell them.
run 1
ran unit_tests/0 11.0 Passed '[==========] 40 tests from 3 test suites ran.'
ran unit_tests/1 12.5 Failed '[==========] Running 40 tests from 3 test suites.' '[  FAILED  ] Suite.case'
ran unit_tests/2 0.4 Failed
ran unit_tests/3 599.20 Timeout
ran unit_tests/4 600.30 Timeout
ran unit_tests/5 0.00 "Not Run"
ran exports_check 0.2 "Pass Reason" 'with that signature'
ran exports_refused 0.2 "Fail Reason" 'nothing'
ran ozmsdk.client 0.3 Failed
summary
expect_rerun "silent start-up failures among others" '^(unit_tests/2|ozmsdk\.client)$'
expect "the same run, not run again" 1 "needed a retry: none" \
    "timed out: unit_tests/3 unit_tests/4" "not run: unit_tests/5" \
    "failed: unit_tests/1 unit_tests/2 exports_refused ozmsdk.client"

# A first run that failed    | what it printed, how long it ran         | status
# Start-up failures, either kind, and a test passed by its regular
# expression: the retries pass.
run 1
ran unit_tests/2 0.4 Failed
ran ozmsdk_client 0.3 Failed
ran exports_check 0.3 Failed
ran unit_tests/3 20.0 Passed '[==========] 40 tests from 3 test suites ran.'
summary
run 2
ran unit_tests/2 20.0 Passed '[==========] 40 tests from 3 test suites ran.'
ran ozmsdk_client 3.0 Passed '0 failure(s)'
ran exports_check 0.3 "Pass Reason" 'with that signature'
summary
expect "start-up failures that pass again" 0 "needed a retry: unit_tests/2 ozmsdk_client exports_check"

run 1
ran unit_tests/3 20.0 Passed '[==========] 40 tests from 3 test suites ran.'
summary
expect "no retry" 0 "needed a retry: none"

# A retry that fails again.
run 1
ran unit_tests/6 0.4 Failed
ran unit_tests/7 20.0 Passed '[==========] 40 tests from 3 test suites ran.'
summary
run 2
ran unit_tests/6 0.4 Failed
summary
expect "a retry that fails again" 1 "needed a retry: unit_tests/6" "failed: unit_tests/6"

# A test CTest could not start (logged as passed) beside a retried one.
run 1
ran unit_tests/5 0.00 "Not Run"
ran unit_tests/2 0.4 Failed
summary
expect_rerun "a test not run beside a start-up failure" '^(unit_tests/2)$'
run 2
ran unit_tests/2 20.0 Passed '[==========] 40 tests from 3 test suites ran.'
summary
expect "a test not run beside a retried one" 1 "needed a retry: unit_tests/2" "not run: unit_tests/5"

# Silent timeouts, logged below and above the limit, beside a retried test.
for seconds in 599.20 600.30; do
    run 1
    ran unit_tests/1 "$seconds" Timeout
    ran unit_tests/2 0.4 Failed
    summary
    expect_rerun "a silent timeout at $seconds s" '^(unit_tests/2)$'
    run 2
    ran unit_tests/2 20.0 Passed '[==========] 40 tests from 3 test suites ran.'
    summary
    expect "a silent timeout at $seconds s beside a retried test" 1 \
        "needed a retry: unit_tests/2" "timed out: unit_tests/1"
done

# A skipped test (no drive to fill where nothing can be mounted) fails
# nothing, beside a retried test or alone, and is named.
run 1
ran app_tests/full_drive 0.02 Skipped 'no small drive to fill: neither a 1 MiB tmpfs nor a loop device'
ran unit_tests/2 0.4 Failed
summary
expect_rerun "a skipped test beside a start-up failure" '^(unit_tests/2)$'
run 2
ran unit_tests/2 20.0 Passed '[==========] 40 tests from 3 test suites ran.'
summary
expect "a skipped test beside a retried one" 0 "needed a retry: unit_tests/2" "skipped: app_tests/full_drive"
run 1
ran app_tests/full_drive 0.02 Skipped 'no small drive to fill: neither a 1 MiB tmpfs nor a loop device'
ran unit_tests/0 11.0 Failed '[  FAILED  ] Suite.case'
summary
expect "a skipped test beside a failure" 1 "needed a retry: none" "failed: unit_tests/0" \
    "skipped: app_tests/full_drive"

# Runs that started the program, run again all the same, fail the run.
run 1
ran unit_tests/0 12.5 Failed '[==========] Running 40 tests from 3 test suites.' '[  FAILED  ] Suite.case'
ran ozmsdk_client 3.0 Failed 'FAILED: the scene holds the entity' '1 failure(s)'
ran ozmsdkut_client 2.0 Failed '0 failure(s)'  # a kill at exit
ran unit_tests/1 599.20 Timeout
summary
run 2
ran unit_tests/0 11.0 Passed '[==========] 40 tests from 3 test suites ran.'
ran ozmsdk_client 3.0 Passed '0 failure(s)'
ran ozmsdkut_client 2.0 Passed '0 failure(s)'
ran unit_tests/1 20.0 Passed '[==========] 40 tests from 3 test suites ran.'
summary
expect "started programs passed on a retry" 1 \
    "needed a retry: unit_tests/0 ozmsdk_client ozmsdkut_client unit_tests/1" \
    "failed after the test program had started, so not a start-up failure: unit_tests/0 ozmsdk_client ozmsdkut_client unit_tests/1"

# A run CTest did not finish (killed: no summary), or whose tests it counts
# and this script does not find, fails.
run 1
ran unit_tests/0 11.0 Passed '[==========] 40 tests from 3 test suites ran.'
expect "a run without its summary" 1 "needed a retry: none" "CTest did not finish run(s): 1"
run 1
ran unit_tests/0 11.0 Passed '[==========] 40 tests from 3 test suites ran.'
summary 2
expect "a run counting more tests" 1 "needed a retry: none" "CTest did not finish run(s): 1"

echo "$failures failure(s)"
[ "$failures" = 0 ]
