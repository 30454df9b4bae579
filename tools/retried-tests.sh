#!/usr/bin/env bash
# Reads what CTest left of a Windows test run and of the run after it of the
# tests that need one more: for each run its console output (ctest ... 2>&1,
# one line per finished test: "12/85 Test #7: name ....***Failed  0.4 sec")
# and its Testing/Temporary/LastTest.log (one record per test, with what the
# test printed). The console line says how a test ended (Passed, ***Failed,
# ***Timeout, ***Not Run, ***Skipped, ...); the log says whether it printed
# anything. Not
# the other way round: the log takes a test CTest could not start ("Not Run")
# as passed, and times a timed-out test at about its limit, either side of it.
#
# A retry is meant for a Wine process that ends at start-up, before the test
# program prints anything: a test whose run failed with no output at all.
# One that printed anything (a GoogleTest program's banner, an SDK client's
# first line, a crash's message), ran out of time or was not run failed for
# real (a failing test, a crash, a kill at exit, a hang, a missing program)
# and gets no retry.
#   retried-tests.sh --rerun-regex CONSOLE LOG: prints a CTest regular
#     expression (ctest -R) naming the tests whose run failed having printed
#     nothing, or nothing when there are none.
#   retried-tests.sh CONSOLE LOG [CONSOLE LOG]: reads the runs in the order
#     they were made and prints which tests needed more than one run ("needed
#     a retry: NAME ..." or "needed a retry: none"). Status 1, naming them,
#     when a run did not finish (no CTest summary, or fewer tests than it
#     counts), when a retried test's first run was no start-up failure, and
#     when a test's last run neither passed nor was skipped: so the first
#     run's failures that were not run again fail the run. Skipped tests
#     (CTest's SKIP_RETURN_CODE or SKIP_REGULAR_EXPRESSION) are named last
#     ("skipped: NAME ...") and fail nothing.
set -euo pipefail

mode=verdict
if [ "${1:-}" = --rerun-regex ]; then
    mode=rerun
    shift
fi
if [ $# = 0 ] || [ $(($# % 2)) != 0 ] || { [ $mode = rerun ] && [ $# != 2 ]; }; then
    echo "usage: retried-tests.sh [--rerun-regex] CONSOLE LOG [CONSOLE LOG]" >&2
    exit 2
fi

# awk reads the files with the run and the kind of each set before it.
files=()
run=0
while [ $# -gt 0 ]; do
    run=$((run + 1))
    files+=("run=$run" kind=console "$1" kind=log "$2")
    shift 2
done

awk -v mode="$mode" -v runs="$run" '
    # The console: "12/85 Test #7: NAME ....***Failed    0.41 sec", the name
    # padded with a space and dots; "   Passed  " in place of "***Failed  ".
    kind == "console" && /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
        line = substr($0, index($0, ": ") + 2)
        if ((at = index(line, "***")) > 0) {
            ended = substr(line, at + 3)
            if (ended ~ /^Failed/) ended = "failed"
            else if (ended ~ /^Timeout/) ended = "timed out"
            else if (ended ~ /^Not Run/) ended = "not run"
            else if (ended ~ /^Skipped/) ended = "skipped"
            else ended = "failed"
        } else if ((at = index(line, "   Passed  ")) > 0) {
            ended = "passed"
        } else next
        name = substr(line, 1, at - 1)
        sub(/ \.*$/, "", name)
        if (!(name in seen)) { seen[name] = 1; order[++names] = name }
        outcome[name, run] = ended
        counted[run]++
        next
    }
    kind == "console" && /^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$/ { total[run] = $NF; next }

    # The log: "3/41 Testing: NAME" opens the record of one test.
    kind == "log" && /^ *[0-9]+\/[0-9]+ Testing: / {
        name = substr($0, index($0, " Testing: ") + 10)
        logged[name, run] = 1
        in_output = 0
        next
    }
    kind == "log" && /^Output:$/ { want_rule = 1; next }
    kind == "log" && want_rule && /^-+$/ { in_output = 1; want_rule = 0; next }
    kind == "log" && /^<end of output>$/ { in_output = 0; next }
    # The run printed something: the program had started.
    kind == "log" && in_output { printed[name, run] = 1 }

    # A failed run with a record in the log that shows no output.
    function start_up_failure(name, run) {
        return outcome[name, run] == "failed" && logged[name, run] && !printed[name, run]
    }
    END {
        if (mode == "rerun") {
            regex = ""
            for (i = 1; i <= names; i++) {
                name = order[i]
                if (!start_up_failure(name, 1)) continue
                gsub(/[][\\.^$*+?(){}|]/, "\\\\&", name)
                regex = regex (regex == "" ? "" : "|") name
            }
            if (regex != "") print "^(" regex ")$"
            exit 0
        }
        unfinished = ""
        for (r = 1; r <= runs; r++)
            if (!(r in total) || counted[r] != total[r]) unfinished = unfinished " " r
        retried = ""; real = ""
        split("timed out|not run|failed", kinds, "|")
        for (i = 1; i <= names; i++) {
            name = order[i]
            last = 0; made = 0
            for (r = 1; r <= runs; r++)
                if ((name, r) in outcome) { last = r; made++ }
            if (outcome[name, last] != "passed") listed[outcome[name, last]] = listed[outcome[name, last]] " " name
            if (made < 2) continue
            retried = retried " " name
            for (r = 1; r < last; r++)
                if ((name, r) in outcome && outcome[name, r] != "passed" && !start_up_failure(name, r)) {
                    real = real " " name
                    break
                }
        }
        print "needed a retry:" (retried == "" ? " none" : retried)
        if (unfinished != "") print "CTest did not finish run(s):" unfinished
        if (real != "") print "failed after the test program had started, so not a start-up failure:" real
        status = unfinished != "" || real != ""
        for (k = 1; k <= 3; k++)
            if (kinds[k] in listed) { print kinds[k] ":" listed[kinds[k]]; status = 1 }
        if ("skipped" in listed) print "skipped:" listed["skipped"]
        exit status
    }
' "${files[@]}"
