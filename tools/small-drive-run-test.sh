#!/usr/bin/env bash
# Checks tools/small-drive-run: the command is handed a mounted drive (natively
# its folder, for a Windows command a drive letter of the prefix of the
# desktop CTest gave it, in tools/wine-env.sh's run), its exit status comes
# through, and the mount and the letter go when it ends, also when the
# script is killed as CTest kills a test at its time limit (SIGKILL).
# Exits 77 (skipped) where nothing can be mounted.
#   usage: small-drive-run-test.sh
set -uo pipefail
small_drive_run="$(cd "$(dirname "$0")" && pwd)/small-drive-run"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export TMPDIR="$dir"
unset CTEST_RESOURCE_GROUP_0_DESKTOPS LVX_SMALL_DRIVE LVX_SMALL_DRIVE_MISSING

failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
# Every wait has a hang guard of five minutes.
wait_until() { local i=0; until eval "$1"; do [ $i -lt 3000 ] || return 1; sleep 0.1; i=$((i + 1)); done; }
# Nothing of a run is left in TMPDIR once its watcher has cleaned up.
all_gone() { ! compgen -G "$dir/lvx-small-drive.*" >/dev/null; }

# The command sees a drive of 1 MiB at most; its status comes through.
"$small_drive_run" bash -c 'echo "${LVX_SMALL_DRIVE:-}" >"$TMPDIR/drive"; echo "${LVX_SMALL_DRIVE_MISSING:-}" >"$TMPDIR/missing"
                             df -k --output=size "$LVX_SMALL_DRIVE" | tail -1 >"$TMPDIR/size"; exit 3'
status=$?
drive=$(cat "$dir/drive")
if [ -z "$drive" ]; then
    echo "skipped: $(cat "$dir/missing")"
    exit 77
fi
[ $status = 3 ] || fail "the command's status 3 came back as $status"
[ "$(cat "$dir/size")" -le 1024 ] || fail "the drive has $(cat "$dir/size") KiB"
mountpoint -q "$drive" && fail "$drive is still mounted after the command ended"
wait_until all_gone || fail "the run left $(ls "$dir")"

# A Windows command on desktop 1 of a wine-env.sh run gets a letter of that
# desktop's prefix; the script is killed while it runs.
run="$dir/run.1"
mkdir -p "$run/wineprefix-0/dosdevices" "$run/wineprefix-1/dosdevices"
ln -s / "$run/wineprefix-1/dosdevices/m:"
# (The shell's word of the kill goes.)
{ LVX_WINE_RUN=$run WINEPREFIX=$run/wineprefix-0 CTEST_RESOURCE_GROUP_0_DESKTOPS=id:1,slots:1 \
    "$small_drive_run" bash -c 'echo "$LVX_SMALL_DRIVE" >"$TMPDIR/drive"
                                readlink "$LVX_WINE_RUN/wineprefix-1/dosdevices/n:" >"$TMPDIR/mount"
                                kill -KILL $PPID' program.exe; } 2>/dev/null
[ "$(cat "$dir/drive")" = 'N:\' ] || fail "the Windows command was given '$(cat "$dir/drive")', not the first free letter N:\\"
[ -z "$(ls "$run/wineprefix-0/dosdevices")" ] || fail "a letter was made in desktop 0's prefix"
mount=$(cat "$dir/mount")
[ -n "$mount" ] || fail "no letter was made in desktop 1's prefix"
wait_until "! mountpoint -q '$mount' && all_gone" || fail "a killed run left $mount mounted or $(ls "$dir")"
[ -L "$run/wineprefix-1/dosdevices/n:" ] && fail "a killed run left its drive letter"
[ -L "$run/wineprefix-1/dosdevices/m:" ] || fail "a letter of another's was removed"

[ $failures = 0 ] && echo "small-drive-run: all checks passed"
exit $((failures > 0))
