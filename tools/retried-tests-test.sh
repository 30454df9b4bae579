#!/usr/bin/env bash
# Checks tools/retried-tests.sh on CTest logs of one retried test each: which
# failed first runs may pass on their retry and which fail the run.
#   usage: retried-tests-test.sh
set -uo pipefail
script="$(dirname "$0")/retried-tests.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# One run's record as CTest writes it to LastTest.log: record NAME SECONDS
# RESULT [OUTPUT LINE...] (RESULT: Passed or Failed).
record() {
    local name=$1 seconds=$2 result=$3
    shift 3
    printf '1/1 Testing: %s\n1/1 Test: %s\nCommand: "wine-run" "%s"\n' "$name" "$name" "$name"
    printf 'Directory: /build\n"%s" start time: Dec 15 04:17 UTC\nOutput:\n' "$name"
    printf -- '----------------------------------------------------------\n'
    [ $# = 0 ] || printf '%s\n' "$@"
    printf '<end of output>\nTest time = %6.2f sec\n' "$seconds"
    printf -- '----------------------------------------------------------\n'
    printf 'Test %s.\n"%s" end time: Dec 15 04:17 UTC\n' "$result" "$name"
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

echo "$failures failure(s)"
[ "$failures" = 0 ]
