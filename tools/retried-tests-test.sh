#!/usr/bin/env bash
# Checks tools/retried-tests.sh on CTest logs: which failed runs get one more
# run, and which failed first runs may pass on their retry and which fail
# the run.
#   usage: retried-tests-test.sh
set -uo pipefail
script="$(dirname "$0")/retried-tests.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# One run's record as CTest writes it to LastTest.log: record NAME SECONDS
# RESULT [OUTPUT LINE...] (RESULT: Passed or Failed, or Pass Reason or Fail
# Reason for a test with a PASS_REGULAR_EXPRESSION).
record() {
    local name=$1 seconds=$2 result=$3
    shift 3
    printf '1/1 Testing: %s\n1/1 Test: %s\nCommand: "wine-run" "%s"\n' "$name" "$name" "$name"
    printf 'Directory: /build\n"%s" start time: Dec 15 04:17 UTC\nOutput:\n' "$name"
    printf -- '----------------------------------------------------------\n'
    [ $# = 0 ] || printf '%s\n' "$@"
    printf '<end of output>\nTest time = %6.2f sec\n' "$seconds"
    printf -- '----------------------------------------------------------\n'
    case $result in
    Passed | Failed) printf 'Test %s.\n' "$result" ;;
    "Pass Reason") printf 'Test Pass Reason:\nRequired regular expression found. Regex=[checked]\n' ;;
    "Fail Reason") printf 'Test Fail Reason:\nRequired regular expression not found. Regex=[checked\n]\n' ;;
    esac
    printf '"%s" end time: Dec 15 04:17 UTC\n' "$name"
    printf '"%s" time elapsed: 00:00:01\n' "$name"
    printf -- '----------------------------------------------------------\n\n'
}

failures=0
# expect WHAT STATUS LAST_LINE: runs the script on $log.
expect() {
    local what=$1 status=$2 line=$3 out got
    out=$("$script" "$log")
    got=$?
    if [ "$got" != "$status" ] || [ "$(printf '%s\n' "$out" | tail -n 1)" != "$line" ]; then
        echo "FAILED: $what: status $got (wanted $status), output:"
        printf '%s\n' "$out"
        failures=$((failures + 1))
    fi
}

# expect_rerun WHAT REGEX: the script's regular expression for $log.
expect_rerun() {
    local what=$1 regex=$2 out got
    out=$("$script" --rerun-regex "$log")
    got=$?
    if [ "$got" != 0 ] || [ "$out" != "$regex" ]; then
        echo "FAILED: $what: status $got, regular expression '$out' (wanted '$regex')"
        failures=$((failures + 1))
    fi
}

# One more run goes only to a failed run that printed nothing and ended
# before its time was up; names are quoted for CTest's -R.
{ record unit_tests/0 11.0 Passed '[==========] 40 tests from 3 test suites ran.'
  record unit_tests/1 12.5 Failed '[==========] Running 40 tests from 3 test suites.' '[  FAILED  ] Suite.case'
  record unit_tests/2 0.4 Failed
  record unit_tests/3 600.10 Failed
  record exports_check 0.2 "Pass Reason" 'with that signature'
  record exports_refused 0.2 "Fail Reason" 'nothing'
  record ozmsdk.client 0.3 Failed; } >"$log"
expect_rerun "silent start-up failures among others" '^(unit_tests/2|ozmsdk\.client)$'
{ record unit_tests/0 11.0 Passed '[==========] 40 tests from 3 test suites ran.'
  record unit_tests/3 600.10 Failed; } >"$log"
expect_rerun "a silent hang" ''

# A first run that failed    | what it printed, how long it ran         | status
{ record unit_tests/0 12.5 Failed '[==========] Running 40 tests from 3 test suites.' \
                                  '[  FAILED  ] Suite.case'
  record unit_tests/0 11.0 Passed '[==========] 40 tests from 3 test suites ran.'; } >"$log"
expect "a GoogleTest failure" 1 \
    "failed after the test program had started, so not a start-up failure: unit_tests/0"

{ record ozmsdk_client 3.0 Failed 'FAILED: the scene holds the entity' '1 failure(s)'
  record ozmsdk_client 3.0 Passed '0 failure(s)'; } >"$log"
expect "an SDK client's failure" 1 \
    "failed after the test program had started, so not a start-up failure: ozmsdk_client"

# A kill at exit: everything printed, then the status of a killed process.
{ record ozmsdkut_client 2.0 Failed '0 failure(s)'
  record ozmsdkut_client 2.0 Passed '0 failure(s)'; } >"$log"
expect "a kill at exit" 1 \
    "failed after the test program had started, so not a start-up failure: ozmsdkut_client"

{ record unit_tests/1 600.10 Failed
  record unit_tests/1 20.0 Passed '[==========] 40 tests from 3 test suites ran.'; } >"$log"
expect "a timeout with no output" 1 \
    "failed after the test program had started, so not a start-up failure: unit_tests/1"

# Only a run with no output at all is a start-up failure, for either kind.
{ record unit_tests/2 0.4 Failed
  record unit_tests/2 20.0 Passed '[==========] 40 tests from 3 test suites ran.'
  record ozmsdk_client 0.3 Failed
  record ozmsdk_client 3.0 Passed '0 failure(s)'
  record unit_tests/3 20.0 Passed '[==========] 40 tests from 3 test suites ran.'; } >"$log"
expect "runs with no output" 0 "needed a retry: unit_tests/2 ozmsdk_client"

record unit_tests/3 20.0 Passed '[==========] 40 tests from 3 test suites ran.' >"$log"
expect "no retry" 0 "needed a retry: none"

# A test passed by its regular expression passes; the logs of the run and of
# the one more run come one after the other.
{ printf 'Start testing: Dec 15 04:17 UTC\n'
  record exports_check 0.3 Failed
  record unit_tests/4 0.4 Failed
  printf 'End testing: Dec 15 04:17 UTC\nStart testing: Dec 15 04:18 UTC\n'
  record exports_check 0.3 "Pass Reason" 'with that signature'
  record unit_tests/4 20.0 Passed '[==========] 40 tests from 3 test suites ran.'
  printf 'End testing: Dec 15 04:18 UTC\n'; } >"$log"
expect "a retry passed by its regular expression" 0 "needed a retry: exports_check unit_tests/4"

# A test whose last run failed fails the run, retried or not.
{ record unit_tests/5 12.5 Failed '[  FAILED  ] Suite.case'
  record exports_refused 0.2 "Fail Reason" 'nothing'
  record unit_tests/6 0.4 Failed
  record unit_tests/6 0.4 Failed
  record unit_tests/7 20.0 Passed '[==========] 40 tests from 3 test suites ran.'; } >"$log"
expect "failed last runs" 1 "failed: unit_tests/5 exports_refused unit_tests/6"

echo "$failures failure(s)"
[ "$failures" = 0 ]
