#!/usr/bin/env bash
# Sets up the machine, builds the native sanitizer target (tests and fuzz
# targets), the ThreadSanitizer tests, the statistical tests (optimised,
# natively), the Windows target and the 32-bit target (unoptimised: the
# program, the DLLs and the SDK clients compile and link, the test sources
# pass the compiler's front end), and runs every test: Windows tests under
# Wine, the threaded ones under ThreadSanitizer; the 32-bit binaries, which
# nothing here can run, are checked by tools/check-32bit.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each part of the run says when it starts, in seconds since the run began,
# so that a log shows where the time goes; the builds that run beside the
# rest say when they end.
run_start=$(date +%s)
phase() { echo "== [$(($(date +%s) - run_start)) s] $*"; }
ended() { echo "(ended at $(($(date +%s) - run_start)) s)"; }
export -f ended
export run_start

tools/setup.sh --packages

# ccache serves clones of the tree in other folders too; the compiled objects
# do not depend on where the tree is.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

jobs=$(nproc)
build() { phase "$1 build"; cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs" "${@:2}"; }

# The Windows libraries and build run beside the native builds: the
# processors one leaves idle (configure steps, last links, slowest files) the
# other fills. Their output is shown when they end.
mkdir -p build
windows_log=build/windows-build.log
# Its own process group, so that an early exit stops all of it.
setsid bash -c 'tools/setup.sh && cmake --preset windows >/dev/null && cmake --build --preset windows -j "$1"
                s=$?; ended; exit $s' \
    - "$jobs" >"$windows_log" 2>&1 &
windows_build=$!
stop_windows_build() { kill -- -"$windows_build" 2>/dev/null || true; }
trap stop_windows_build EXIT

build native-asan
build native-tsan
build native-release --target statistical_tests

phase "wine desktops"
source tools/wine-env.sh
lvx_wine_start 2  # the desktops tools/wine-desktops.json lists
trap 'stop_windows_build; lvx_wine_stop' EXIT

status=0
phase "native core and fuzz targets (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --preset native-asan -j "$jobs" || status=1
phase "native core, threaded tests (ThreadSanitizer)"
ctest --preset native-tsan -j "$jobs" || status=1
phase "native core, statistical tests (optimised)"
ctest --preset native-release -j "$jobs" || status=1

phase "windows build"
windows_status=0
wait "$windows_build" || windows_status=$?
cat "$windows_log"
if [ "$windows_status" != 0 ]; then
    echo "the windows build failed"
    exit 1
fi

# The 32-bit libraries and build run beside the Windows tests.
windows32_log=build/windows32-build.log
setsid bash -c 'tools/setup.sh --32bit && cmake --preset windows32-check >/dev/null &&
                cmake --build --preset windows32-check -j "$1"
                s=$?; ended; exit $s' \
    - "$jobs" >"$windows32_log" 2>&1 &
windows32_build=$!
trap 'stop_windows_build; kill -- -"$windows32_build" 2>/dev/null || true; lvx_wine_stop' EXIT

phase "windows (under Wine)"
# A Wine process now and then exits at start-up before the test program runs
# (no output at all); such a test, and only such a test, gets one more run:
# one whose failed run printed anything, timed out or was not run is not run
# again, and fails the run. Which tests needed one more run is said at the
# end: tools/retried-tests.sh reads each run's console output (how each test
# ended) and its LastTest.log (what each test printed), and fails the run
# for any test whose last run did not pass, retried or not.
ctest_log=build/windows/Testing/Temporary/LastTest.log
runs_dir=build/windows/Testing/Temporary
mkdir -p "$runs_dir"
runs=()
windows_status=0
ctest --preset windows -j "$jobs" 2>&1 | tee "$runs_dir/WindowsRun1.console" || windows_status=1
cp "$ctest_log" "$runs_dir/WindowsRun1.log"
runs+=("$runs_dir/WindowsRun1.console" "$runs_dir/WindowsRun1.log")
rerun=$(tools/retried-tests.sh --rerun-regex "${runs[@]}")
if [ -n "$rerun" ]; then
    phase "windows: one more run of the tests that ended before printing anything"
    # The first run's other failures are in its logs, which the verdict reads.
    windows_status=0
    ctest --preset windows -j "$jobs" -R "$rerun" 2>&1 | tee "$runs_dir/WindowsRun2.console" || windows_status=1
    cp "$ctest_log" "$runs_dir/WindowsRun2.log"
    runs+=("$runs_dir/WindowsRun2.console" "$runs_dir/WindowsRun2.log")
fi
[ "$windows_status" = 0 ] || status=1
retries_status=0
retries=$(tools/retried-tests.sh "${runs[@]}") || retries_status=1
echo "$retries"

phase "windows 32-bit build and its checks"
windows32_status=0
wait "$windows32_build" || windows32_status=$?
cat "$windows32_log"
if [ "$windows32_status" != 0 ]; then
    echo "the 32-bit windows build failed"
    status=1
else
    tools/check-32bit.sh build/windows build/windows32-check || status=1
fi

phase "end; windows tests: $retries"
[ "$retries_status" = 0 ] || status=1
exit $status
