#!/usr/bin/env bash
# Reads CTest's logs (Testing/Temporary/LastTest.log, one record per run of a
# test) of a Windows test run and of the run after it of the tests that need
# one more. A retry is meant for a Wine process that ends at start-up, before
# the test program prints anything. A test whose failed run printed anything
# at all (a GoogleTest program's banner, an SDK client's first line, a
# crash's message) or ran until its time was up failed for real (a failing
# test, a crash, a kill at exit or a hang) and gets no retry.
#   retried-tests.sh --rerun-regex LOG: prints a CTest regular expression
#     (ctest -R) naming the tests whose failed run printed nothing and ended
#     before its time was up, or nothing when there are none.
#   retried-tests.sh LOG...: reads the logs in the order the runs were made
#     and prints which tests needed more than one run ("needed a retry: NAME
#     ..." or "needed a retry: none"); a retried test whose failed run had
#     started, and a test whose last run failed, are named again and the
#     status is 1, so that a flaky test cannot hide behind its retry.
set -euo pipefail

mode=verdict
if [ "${1:-}" = --rerun-regex ]; then
    mode=rerun
    shift
fi

awk -v mode="$mode" '
    # "3/41 Testing: name" opens the record of one run.
    /^[0-9]+\/[0-9]+ Testing: / {
        name = substr($0, index($0, " Testing: ") + 10)
        if (!(name in runs)) order[++names] = name
        run = ++runs[name]
        in_output = 0
        next
    }
    /^Output:$/ { want_rule = 1; next }
    want_rule && /^-+$/ { in_output = 1; want_rule = 0; next }
    /^<end of output>$/ { in_output = 0; next }
    # The run printed something: the program had started.
    in_output { started[name, run] = 1 }
    # A run that used all of its 10 minutes (TIMEOUT in cmake/testing.cmake)
    # hung, whether or not it had printed anything.
    /^Test time = +[0-9.]+ sec$/ && $4 + 0 >= 600 { started[name, run] = 1 }
    # A test passes plainly or by its PASS_REGULAR_EXPRESSION.
    /^Test Passed\.$/ || /^Test Pass Reason:$/ { passed[name, run] = 1 }
    END {
        if (mode == "rerun") {
            regex = ""
            for (i = 1; i <= names; i++) {
                name = order[i]
                if (passed[name, runs[name]] || started[name, runs[name]]) continue
                gsub(/[][\\.^$*+?(){}|]/, "\\\\&", name)
                regex = regex (regex == "" ? "" : "|") name
            }
            if (regex != "") print "^(" regex ")$"
            exit 0
        }
        retried = ""; real = ""; failed = ""
        for (i = 1; i <= names; i++) {
            name = order[i]
            if (!passed[name, runs[name]]) failed = failed " " name
            if (runs[name] < 2) continue
            retried = retried " " name
            for (r = 1; r < runs[name]; r++)
                if (!passed[name, r] && started[name, r]) { real = real " " name; break }
        }
        print "needed a retry:" (retried == "" ? " none" : retried)
        if (real != "") print "failed after the test program had started, so not a start-up failure:" real
        if (failed != "") print "failed:" failed
        if (real != "" || failed != "") exit 1
    }
' "$@"
