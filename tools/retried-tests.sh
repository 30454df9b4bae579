#!/usr/bin/env bash
# Reads CTest's log of a run with --repeat until-pass:N (Testing/Temporary/
# LastTest.log, which holds every run of every test) and prints which tests
# needed more than one run: "needed a retry: NAME ..." or "needed a retry: none".
# A retry is meant for a Wine process that ends at start-up, before the test
# program prints anything. A test whose failed run printed anything at all (a
# GoogleTest program's banner, an SDK client's "FAILED: ..." or its count of
# failures, a crash's message) or ran until its time was up failed for real
# (a failing test, a crash, a kill at exit or a hang): such tests are named
# again and the status is 1, so that a flaky test cannot hide behind its retry.
#   usage: retried-tests.sh LASTTEST_LOG
set -euo pipefail

awk '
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
    /^Test Passed\.$/ { passed[name, run] = 1 }
    END {
        retried = ""; real = ""
        for (i = 1; i <= names; i++) {
            name = order[i]
            if (runs[name] < 2) continue
            retried = retried " " name
            for (r = 1; r <= runs[name]; r++)
                if (!passed[name, r] && started[name, r]) { real = real " " name; break }
        }
        print "needed a retry:" (retried == "" ? " none" : retried)
        if (real != "") {
            print "failed after the test program had started, so not a start-up failure:" real
            exit 1
        }
    }
' "$1"
