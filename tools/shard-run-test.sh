#!/usr/bin/env bash
# Checks tools/shard-run on a real GoogleTest program (testing/
# shard_run_probe.cpp, run natively) and on stand-ins: a shard passes only
# when its program passed and its output shows every one of the shard's
# tests ran, whichever shard and however many tests it holds; a test that
# ends the process with status 0 fails the shard, saying what ran; a failure
# keeps the program's status; a program that printed nothing fails without
# a word; Windows line ends count; a child test program's output within a
# test counts for nothing; the output arrives while the program runs.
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
trap 'touch "$dir/go"; rm -rf "$dir"' EXIT
unset LVX_PROBE_EXIT LVX_PROBE_FAIL GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX

failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }

# check WHAT STATUS STDERR [VARIABLE=VALUE...] -- COMMAND...: runs the
# command through shard-run with those variables; its status and standard
# error must be those given ("" for none).
check() {
    local what=$1 status=$2 err=$3
    shift 3
    local variables=()
    while [ "$1" != -- ]; do
        variables+=("$1")
        shift
    done
    shift
    env "${variables[@]}" "$shard_run" "$@" >"$dir/out" 2>"$dir/err"
    local got=$?
    [ "$got" = "$status" ] || fail "$what: status $got, not $status"
    [ "$(cat "$dir/err")" = "$err" ] || fail "$what: standard error '$(cat "$dir/err")', not '$err'"
}
said() { echo "shard-run: the output does not show a whole run of the shard: $1"; }

# The probe's three tests: shard 0 of 2 holds the first and the third,
# shard 1 the second, shard 3 of 4 none.
check "shard 0 of 2" 0 "" GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 -- "${probe[@]}"
grep -q '^\[ RUN      \] Probe.third' "$dir/out" || fail "shard 0 of 2: the output did not come through"
check "shard 1 of 2" 0 "" GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1 -- "${probe[@]}"
check "an empty shard" 0 "" GTEST_TOTAL_SHARDS=4 GTEST_SHARD_INDEX=3 -- "${probe[@]}"
check "the whole program" 0 "" -- "${probe[@]}"
check "an exit in the first test" 1 "$(said "1 of its 2 tests started, and no closing count")" \
    GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 LVX_PROBE_EXIT=first -- "${probe[@]}"
check "an exit in the last test" 1 "$(said "2 of its 2 tests started, and no closing count")" \
    GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 LVX_PROBE_EXIT=third -- "${probe[@]}"
check "an exit in another shard's test" 0 "" \
    GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 LVX_PROBE_EXIT=second -- "${probe[@]}"
check "a failing test" 1 "" GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1 LVX_PROBE_FAIL=second -- "${probe[@]}"

# Stand-ins: OUTPUT printed as given (printf), then exit STATUS.
stand_in() { printf '#!/bin/sh\nprintf '\''%s'\''\nexit %s\n' "$1" "$2" >"$dir/stand-in"; chmod +x "$dir/stand-in"; }
stand_in "" 0
check "silent, status 0" 1 "" -- "$dir/stand-in"
[ ! -s "$dir/out" ] || fail "silent, status 0: printed '$(cat "$dir/out")'"
stand_in "" 5
check "silent, status 5" 5 "" -- "$dir/stand-in"
whole='[==========] Running 1 test from 1 test suite.\r\n[ RUN      ] A.b\r\n[       OK ] A.b (0 ms)\r\n'
stand_in "$whole"'[==========] 1 test from 1 test suite ran. (0 ms total)\r\n' 0
check "a whole run with Windows line ends" 0 "" -- "$dir/stand-in"
stand_in "$whole"'[==========] 2 tests from 1 test suite ran. (0 ms total)\r\n' 0
check "a closing count above the banner's" 1 "$(said "1 of its 1 tests started, 2 counted at the close")" \
    -- "$dir/stand-in"
# A test that runs a child test program, whose output comes through.
stand_in '[==========] Running 1 test from 1 test suite.\r\n[ RUN      ] A.b\r\n'\
'[==========] Running 1 test from 1 test suite.\r\n[ RUN      ] C.d\r\n[       OK ] C.d (0 ms)\r\n'\
'[==========] 1 test from 1 test suite ran. (0 ms total)\r\n[       OK ] A.b (0 ms)\r\n'\
'[==========] 1 test from 1 test suite ran. (0 ms total)\r\n' 0
check "a child test program's run within a test" 0 "" -- "$dir/stand-in"
stand_in '[==========] Running 2 tests from 1 test suite.\r\n[ RUN      ] A.b\r\n'\
'[==========] Running 1 test from 1 test suite.\r\n[ RUN      ] C.d\r\n[       OK ] A.b (5 ms)\r\n'\
'[ RUN      ] A.c\r\n[       OK ] A.c (0 ms)\r\n[==========] 2 tests from 1 test suite ran. (5 ms total)\r\n' 0
check "a child test program ended before its closing count" 0 "" -- "$dir/stand-in"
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
"$shard_run" "$dir/stand-in" >"$dir/fifo" &
run=$!
exec 8<"$dir/fifo"
read -t 300 -r line <&8 || true
touch "$dir/go"
[ "${line:-}" = "[==========] Running 0 tests from 0 test suites." ] ||
    fail "the first line did not arrive while the program ran (got '${line:-}')"
cat <&8 >/dev/null
exec 8<&-
wait $run || fail "a streamed run: status $?"

echo "$failures failure(s)"
[ "$failures" = 0 ]
