#!/usr/bin/env bash
# Checks tools/client-run with stand-ins: a client passes only when it exits
# 0 with "0 failure(s)" as its last line (Windows line ends too); one that
# exits 0 part way, or after another count, fails saying what it printed
# last; a failure keeps the client's status; one that printed nothing fails
# without a word.
#   usage: client-run-test.sh
set -uo pipefail
client_run="$(cd "$(dirname "$0")" && pwd)/client-run"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }

# check WHAT OUTPUT STATUS CLIENT_RUN_STATUS STDERR: a stand-in prints OUTPUT
# (printf's format) and exits with STATUS; client-run's status and standard
# error must be those given ("" for none), the output passed on.
check() {
    printf '#!/bin/sh\nprintf '\''%s'\''\nexit %s\n' "$2" "$3" >"$dir/client"
    chmod +x "$dir/client"
    "$client_run" "$dir/client" >"$dir/out" 2>"$dir/err"
    local got=$?
    [ "$got" = "$4" ] || fail "$1: status $got, not $4"
    [ "$(cat "$dir/err")" = "$5" ] || fail "$1: standard error '$(cat "$dir/err")', not '$5'"
    [ "$(cat "$dir/out")" = "$(printf "$2")" ] || fail "$1: the output did not come through"
}
said() { echo "client-run: the client exited 0 without its closing count; its last line: $1"; }

check "a whole run" 'client: checks\n0 failure(s)\n' 0 0 ""
check "Windows line ends" 'client: checks\r\n0 failure(s)\r\n\r\n' 0 0 ""
check "an exit part way" 'client: checks\n' 0 1 "$(said "client: checks")"
check "failures counted" 'client: checks\n2 failure(s)\n' 0 1 "$(said "2 failure(s)")"
check "a line after the count" 'client: checks\n0 failure(s)\nmore\n' 0 1 "$(said "more")"
check "a failed client" 'client: checks\n1 failure(s)\n' 1 1 ""
check "a crash after the count" 'client: checks\n0 failure(s)\n' 139 139 ""
check "silent, status 0" '' 0 1 ""
check "silent, status 5" '' 5 5 ""

echo "$failures failure(s)"
[ "$failures" = 0 ]
