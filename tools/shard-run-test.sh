#!/usr/bin/env bash
# Checks tools/shard-run on a real GoogleTest program (testing/
# shard_run_probe.cpp, run natively) and on stand-ins: a shard passes only
# when its program passed and GoogleTest's report shows every one of the
# shard's tests ran, whichever shard and however many tests it holds, with
# tests filtered, disabled, skipped or repeated, and whatever the tests or
# GoogleTest's colours and brief mode print; a test that ends the process
# with status 0 fails the shard, the output saying what ran, in any run of
# a repeated shard (each run a process of its own, however the count was
# given) and in brief output too; a failure keeps the program's status; a
# program that printed nothing fails without a word; a report cut short, one
# that leaves a test out and one left by an earlier run fail; Windows line
# ends count; a Windows program is told the report's path on Wine's drive
# Z:; the output arrives while the program runs.
#   usage: shard-run-test.sh PROBE [ARG...]   (the probe's command: the
#     program, or an emulator and the program: tools/wine-run PROBE.exe)
set -uo pipefail
if [ $# = 0 ]; then
    echo "usage: shard-run-test.sh PROBE [ARG...]" >&2
    exit 2
fi
probe=("$@")
shard_run="$(cd "$(dirname "$0")" && pwd)/shard-run"
dir=$(mktemp -d)
unset LVX_PROBE_EXIT LVX_PROBE_EXIT_RUN LVX_PROBE_COUNT LVX_PROBE_FAIL LVX_PROBE_SKIP LVX_PROBE_PRINT GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX \
    GTEST_FILTER GTEST_REPEAT GTEST_COLOR GTEST_BRIEF GTEST_OUTPUT GTEST_ALSO_RUN_DISABLED_TESTS

failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }

# check WHAT STATUS STDERR [VARIABLE=VALUE...] -- COMMAND...: runs the
# command through shard-run with those variables, its report in the test's
# folder; its status and standard error must be those given ("" for none).
check() {
    local what=$1 status=$2 err=$3
    shift 3
    local variables=()
    while [ "$1" != -- ]; do
        variables+=("$1")
        shift
    done
    shift
    env "${variables[@]}" "$shard_run" "$dir/report.json" "$@" >"$dir/out" 2>"$dir/err"
    local got=$?
    [ "$got" = "$status" ] || fail "$what: status $got, not $status"
    [ "$(cat "$dir/err")" = "$err" ] || fail "$what: standard error '$(cat "$dir/err")', not '$err'"
}
said() { echo "shard-run: GoogleTest wrote no whole report of the shard; its output shows $1"; }

# The probe's three tests and a disabled one: shard 0 of 2 holds the first
# and the third, shard 1 the second (and the disabled one), shard 3 of 4
# none.
check "shard 0 of 2" 0 "" GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 -- "${probe[@]}"
grep -q '^\[ RUN      \] Probe.third' "$dir/out" || fail "shard 0 of 2: the output did not come through"
check "shard 1 of 2" 0 "" GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1 -- "${probe[@]}"
check "an empty shard" 0 "" GTEST_TOTAL_SHARDS=4 GTEST_SHARD_INDEX=3 -- "${probe[@]}"
check "the whole program" 0 "" -- "${probe[@]}"
check "a filter" 0 "" GTEST_FILTER=Probe.second -- "${probe[@]}"
check "a skipped test" 0 "" LVX_PROBE_SKIP=second -- "${probe[@]}"
check "repeated runs" 0 "" GTEST_REPEAT=2 -- "${probe[@]}"
check "runs repeated by the flag" 0 "" GTEST_REPEAT=1 -- "${probe[@]}" --gtest_repeat=2
check "the disabled test run too" 0 "" GTEST_ALSO_RUN_DISABLED_TESTS=1 -- "${probe[@]}"
check "coloured output" 0 "" GTEST_COLOR=yes -- "${probe[@]}"
check "brief output" 0 "" GTEST_BRIEF=1 -- "${probe[@]}"
check "repeated brief output" 0 "" GTEST_BRIEF=1 GTEST_REPEAT=2 -- "${probe[@]}"
check "tests that print a test's start" 0 "" "LVX_PROBE_PRINT=[ RUN      ] Probe.elsewhere" -- "${probe[@]}"
check "tests that print a closing count" 0 "" \
    "LVX_PROBE_PRINT=[==========] 9 tests from 1 test suite ran. (0 ms total)" -- "${probe[@]}"
check "an exit in the first test" 1 "$(said "1 of its 2 tests started, and no closing count")" \
    GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 LVX_PROBE_EXIT=first -- "${probe[@]}"
check "an exit in the last test" 1 "$(said "2 of its 2 tests started, and no closing count")" \
    GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 LVX_PROBE_EXIT=third -- "${probe[@]}"
check "an exit in another shard's test" 0 "" \
    GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 LVX_PROBE_EXIT=second -- "${probe[@]}"
# Brief output prints nothing of a test that passed: an exit part way is
# said all the same, not taken for a program that never started.
brief_said="$(said "nothing: brief output (GTEST_BRIEF) prints nothing of tests that pass")"
check "an exit in a brief run" 1 "$brief_said" GTEST_BRIEF=1 LVX_PROBE_EXIT=third -- "${probe[@]}"
check "an exit in a run made brief by the flag" 1 "$brief_said" LVX_PROBE_EXIT=third -- "${probe[@]}" --gtest_brief
# An exit in a later run of a repeated shard fails it, whichever way the
# count is given, and though a test prints a closing count; a shard repeated
# until a run fails ends there.
echo --gtest_repeat=2 >"$dir/flags"
exit_later=(LVX_PROBE_EXIT=third LVX_PROBE_EXIT_RUN=2 "LVX_PROBE_COUNT=$dir/count")
for given in "GTEST_REPEAT=2 --" "-- --gtest_repeat=2" "-- --gtest_flagfile=$dir/flags" "GTEST_REPEAT=-1 --"; do
    variables=${given%%--*} flag=${given#*--}
    rm -f "$dir/count"
    check "an exit in the second run, repeated by $given" 1 "$(said "3 of its 3 tests started, and no closing count")" \
        $variables "${exit_later[@]}" -- "${probe[@]}" $flag
    grep -q "^shard-run: run 2" "$dir/out" || fail "repeated by $given: the second run was not said"
    rm -f "$dir/count"
    check "an exit in the second run, repeated by $given, a test printing a closing count" 1 \
        "$(said "1 of its 3 tests started, 9 counted at the close")" $variables "${exit_later[@]}" \
        "LVX_PROBE_PRINT=[==========] 9 tests from 1 test suite ran. (0 ms total)" -- "${probe[@]}" $flag
done
rm -f "$dir/count"
check "an exit in the second brief run" 1 "$brief_said" GTEST_BRIEF=1 GTEST_REPEAT=2 "${exit_later[@]}" \
    -- "${probe[@]}"
rm -f "$dir/count"
check "an exit in the third run of three" 1 "$(said "3 of its 3 tests started, and no closing count")" \
    GTEST_REPEAT=3 LVX_PROBE_EXIT=third LVX_PROBE_EXIT_RUN=3 "LVX_PROBE_COUNT=$dir/count" -- "${probe[@]}"
[ "$(grep -c '^\[==========\] Running 3 tests' "$dir/out")" = 3 ] || fail "three runs: not three banners"
grep -q "Repeating all tests" "$dir/out" && fail "three runs: GoogleTest repeated within a process"
check "a repeat count of 0" 2 "shard-run: a repeat count of 0 runs no test" GTEST_REPEAT=0 -- "${probe[@]}"
check "an exit in a coloured run" 1 "$(said "1 of its 3 tests started, and no closing count")" \
    GTEST_COLOR=yes LVX_PROBE_EXIT=first -- "${probe[@]}"
check "a failing test" 1 "" GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1 LVX_PROBE_FAIL=second -- "${probe[@]}"
# A whole run leaves its report; the next run's exit is not hidden by it.
check "a whole run" 0 "" -- "${probe[@]}"
check "an exit after a whole run" 1 "$(said "1 of its 3 tests started, and no closing count")" \
    LVX_PROBE_EXIT=first -- "${probe[@]}"

# A command where the report goes is refused, and kept.
"$shard_run" "${probe[@]}" >/dev/null 2>"$dir/err"
got=$?
[ "$got" = 2 ] || fail "no report named: status $got, not 2"
[ "$(cat "$dir/err")" = "usage: shard-run REPORT.json COMMAND [ARG...]" ] ||
    fail "no report named: standard error '$(cat "$dir/err")'"
[ -e "${probe[0]}" ] || fail "no report named: the command was removed"

# Stand-ins (named NAME, stand-in unless given): OUTPUT printed (as
# printf's format), REPORT written as it stands where --gtest_output says,
# then exit STATUS.
stand_in() {
    cat >"$dir/${4:-stand-in}" <<EOF
#!/bin/sh
for a in "\$@"; do case \$a in --gtest_output=json:*) report=\${a#--gtest_output=json:} ;; esac; done
printf '$1'
[ -z '${3:-}' ] || printf '%s' '${3:-}' >"\$report"
exit $2
EOF
    chmod +x "$dir/${4:-stand-in}"
}
stand_in "" 0
check "silent, status 0" 1 "" -- "$dir/stand-in"
[ ! -s "$dir/out" ] || fail "silent, status 0: printed '$(cat "$dir/out")'"
stand_in "" 5
check "silent, status 5" 5 "" -- "$dir/stand-in"
check "silent, status 5, brief" 5 "" GTEST_BRIEF=1 -- "$dir/stand-in"
whole='[==========] Running 1 test from 1 test suite.\r\n[ RUN      ] A.b\r\n[       OK ] A.b (0 ms)\r\n'\
'[==========] 1 test from 1 test suite ran. (0 ms total)\r\n'
# report TESTS DISABLED STATUS...: a report of one suite as GoogleTest lays
# it out, with Windows line ends, its tests' status as given, each with a
# failure whose message reads like a status.
report() {
    local tests=$1 disabled=$2 status
    shift 2
    printf '{\r\n  "tests": %s,\r\n  "failures": 0,\r\n  "disabled": %s,\r\n  "testsuites": [\r\n' "$tests" "$disabled"
    printf '    {\r\n      "name": "A",\r\n      "tests": %s,\r\n      "disabled": %s,\r\n' "$tests" "$disabled"
    printf '      "testsuite": [\r\n'
    for status; do
        printf '        {\r\n          "name": "b",\r\n          "status": "%s",\r\n' "$status"
        printf '          "failures": [\r\n            {\r\n'
        printf '              "failure": "x\\n          \\"status\\": \\"RUN\\",",\r\n'
        printf '              "type": ""\r\n            }\r\n          ]\r\n        },\r\n'
    done
    printf '      ]\r\n    }\r\n  ]\r\n}\r\n'
}
stand_in "$whole" 0 "$(report 1 0 RUN)"
check "a whole report with Windows line ends" 0 "" -- "$dir/stand-in"
stand_in "$whole" 0 "$(report 2 1 RUN NOTRUN)"
check "a report with a disabled test" 0 "" -- "$dir/stand-in"
stand_in "$whole" 0 "$(report 2 0 RUN)"
check "a report that leaves a test out" 1 "$(said "1 of its 1 tests started, 1 counted at the close")" \
    -- "$dir/stand-in"
stand_in "$whole" 0 "$(report 2 0 RUN NOTRUN)"
check "a report with a test not run" 1 "$(said "1 of its 1 tests started, 1 counted at the close")" \
    -- "$dir/stand-in"
stand_in "$whole" 0 "$(report 1 0 RUN | head -n -2)"
check "a report cut short" 1 "$(said "1 of its 1 tests started, 1 counted at the close")" -- "$dir/stand-in"
stand_in "$whole" 3 "$(report 1 0 RUN)"
check "a whole report of a failed program" 3 "" -- "$dir/stand-in"
check "no report" 1 "$(said "1 of its 1 tests started, 1 counted at the close")" -- printf "$whole"
# A Windows program reads the report's path on drive Z: (this one refuses
# any other).
stand_in "$whole" 0 "$(report 1 0 RUN)" stand-in.exe
sed -i 's|^for a .*|&\ncase $report in Z:/*) report=${report#Z:} ;; *) exit 7 ;; esac|' "$dir/stand-in.exe"
check "a Windows program" 0 "" -- "$dir/stand-in.exe"
check "a Windows program under an emulator" 0 "" -- env "$dir/stand-in.exe"
# A test that runs a child test program, whose output comes through: its
# tests do not count.
stand_in '[==========] Running 2 tests from 1 test suite.\r\n[ RUN      ] A.b\r\n'\
'[==========] Running 1 test from 1 test suite.\r\n[ RUN      ] C.d\r\n[       OK ] C.d (0 ms)\r\n'\
'[==========] 1 test from 1 test suite ran. (0 ms total)\r\n' 0
check "an end after a child's run" 1 "$(said "1 of its 2 tests started, and no closing count")" -- "$dir/stand-in"
stand_in 'Hello\n' 0
check "no banner" 1 "$(said "no GoogleTest banner")" -- "$dir/stand-in"

# The first line arrives while the program waits (for at most five minutes).
cat >"$dir/stand-in" <<EOF
#!/bin/sh
echo '[==========] Running 0 tests from 0 test suites.'
i=0; while [ ! -e "$dir/go" ] && [ \$i -lt 3000 ]; do sleep 0.1; i=\$((i + 1)); done
echo '[==========] 0 tests from 0 test suites ran. (0 ms total)'
EOF
mkfifo "$dir/fifo"
"$shard_run" "$dir/report.json" "$dir/stand-in" >"$dir/fifo" 2>/dev/null &
run=$!
exec 8<"$dir/fifo"
read -t 300 -r line <&8 || true
touch "$dir/go"
[ "${line:-}" = "[==========] Running 0 tests from 0 test suites." ] ||
    fail "the first line did not arrive while the program ran (got '${line:-}')"
cat <&8 >/dev/null
exec 8<&-
wait $run
streamed=$?
[ $streamed = 1 ] || fail "a streamed run without a report: status $streamed, not 1"

echo "$failures failure(s)"
[ "$failures" = 0 ]
