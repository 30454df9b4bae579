#!/usr/bin/env bash
# Checks tools/wine-run with a stand-in for Wine's loader: the program's
# output reaches the caller while it runs, a service that keeps the program's
# output handles and outlives it does not hold the caller, the exit status
# and both streams come through, and a run killed as CTest kills a test at
# its time limit leaves no file behind; no program runs in the prefix
# template or without a prefix. Through tools/small-drive-run, a
# program on desktop 1 finds the small drive in the prefix it runs on.
#   usage: wine-run-test.sh
set -uo pipefail
wine_run="$(cd "$(dirname "$0")" && pwd)/wine-run"
dir=$(mktemp -d)
mkdir "$dir/tmp"
# A service polls for "end": one that had no time to see it is ended.
trap 'touch "$dir/end"; [ -f "$dir/service" ] && kill "$(cat "$dir/service")" 2>/dev/null; rm -rf "$dir"' EXIT
export TMPDIR="$dir/tmp" LVX_WINE_LOADER="$dir/program" WINEPREFIX="$dir/own prefix"
unset CTEST_RESOURCE_GROUP_0_DESKTOPS

# The program prints a line to each stream, starts a service that inherits
# its output and waits for "end", then waits for "go" before its last line;
# it writes its process id first. Every wait has a hang guard of five minutes.
cat >"$LVX_WINE_LOADER" <<'EOF'
#!/bin/sh
wait_for() { i=0; while [ ! -e "$1" ] && [ $i -lt 3000 ]; do sleep 0.1; i=$((i + 1)); done; }
dir=$(dirname "$0")
echo $$ >"$dir/program.pid"
echo "first line"
echo "a warning" >&2
(wait_for "$dir/end") &
echo $! >"$dir/service"
wait_for "$dir/go"
echo "last line"
exit 3
EOF
chmod +x "$LVX_WINE_LOADER"

failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }

# The first line arrives while the program waits; the rest once it ends.
mkfifo "$dir/out"
"$wine_run" >"$dir/out" 2>"$dir/err" &
run=$!
exec 8<"$dir/out"
if read -t 300 -r line <&8 && [ "$line" = "first line" ]; then
    touch "$dir/go"
else
    fail "the first line did not arrive while the program ran (got '${line:-}')"
    touch "$dir/go"
fi
rest=$(cat <&8)
exec 8<&-
wait $run
status=$?
[ "$status" = 3 ] || fail "exit status $status, not the program's 3"
[ "$rest" = "last line" ] || fail "the rest of the output: '$rest'"
[ "$(cat "$dir/err")" = "a warning" ] || fail "standard error: '$(cat "$dir/err")'"
kill -0 "$(cat "$dir/service")" 2>/dev/null || fail "the service ended before the caller was let go"
[ -z "$(ls -A "$dir/tmp")" ] || fail "files left behind: $(ls -A "$dir/tmp")"
kill "$(cat "$dir/service")" 2>/dev/null

# Killed while the program runs: what it wrote has reached the caller, no
# file is left, and the program ends too, though only the script was killed.
rm -f "$dir/go" "$dir/end" "$dir/service"
"$wine_run" >"$dir/out" 2>"$dir/err" &
run=$!
exec 8<"$dir/out"
read -t 300 -r line <&8 || true
[ "$line" = "first line" ] || fail "before the kill, the first line did not arrive (got '${line:-}')"
kill -KILL $run
wait $run 2>/dev/null
[ -z "$(ls -A "$dir/tmp")" ] || fail "files left behind after a kill: $(ls -A "$dir/tmp")"
# Running: neither gone nor a zombie nobody has reaped yet.
running() { [ -e "/proc/$1" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f1)" != Z ]; }
program=$(cat "$dir/program.pid")
i=0
while running "$program" && [ $i -lt 3000 ]; do sleep 0.1; i=$((i + 1)); done
running "$program" && fail "the program outlived the killed script"
touch "$dir/go" "$dir/end"
exec 8<&-

# No program runs in the template every run's prefix is made from (it has
# the ready mark), nor without a prefix.
mkdir "$dir/template"
touch "$dir/template/.lvx-ready" "$dir/go"
for prefix in "$dir/template" ""; do
    rm -f "$dir/program.pid"
    WINEPREFIX=$prefix "$wine_run" >/dev/null 2>"$dir/err"
    status=$?
    [ "$status" = 1 ] && [ ! -e "$dir/program.pid" ] && grep -q "no prefix of a started run" "$dir/err" ||
        fail "WINEPREFIX='$prefix': status $status, program run: $([ -e "$dir/program.pid" ] && echo yes || echo no)"
done

# A program on desktop 1 runs on that desktop's prefix in the run's folder;
# tools/small-drive-run puts the drive there (where a mount can be made).
mkdir -p "$dir/run/wineprefix-1/dosdevices"
cat >"$dir/drive" <<'EOF'
#!/bin/sh
if [ -n "${LVX_SMALL_DRIVE_MISSING:-}" ]; then echo "missing: $LVX_SMALL_DRIVE_MISSING"; exit; fi
letter=$(printf '%s' "$LVX_SMALL_DRIVE" | cut -c1 | tr A-Z a-z)
if [ -d "$WINEPREFIX/dosdevices/$letter:/" ]; then echo "found in $WINEPREFIX"; else echo "not in $WINEPREFIX"; fi
EOF
chmod +x "$dir/drive"
got=$(CTEST_RESOURCE_GROUP_0_DESKTOPS=id:1, LVX_WINE_RUN="$dir/run" LVX_DESKTOP_DISPLAYS=":0 :1" \
    LVX_CACHE="$dir/cache" LVX_WINE_LOADER="$dir/drive" "$(dirname "$wine_run")/small-drive-run" "$wine_run" program.exe 2>&1)
case $got in
"found in $dir/run/wineprefix-1") ;;
"missing: neither a 1 MiB tmpfs"*) echo "(the small drive on desktop 1 not checked: no mount here)" ;;
*) fail "the small drive on desktop 1: $got" ;;
esac

echo "$failures failure(s)"
[ "$failures" = 0 ]
