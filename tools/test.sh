#!/usr/bin/env bash
# Sets up the machine, builds the Windows target, the native sanitizer target,
# the native fuzz targets and the ThreadSanitizer test program, and runs every
# test (Windows tests under Wine) and the threaded ones under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

# The native-tsan build preset builds render_tests alone: its test preset runs
# only the tests that start threads, and fails on any ThreadSanitizer report.
for preset in native-asan native-tsan native-fuzz windows; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done

source tools/wine-env.sh
lvx_wine_start

jobs=$(nproc)
status=0
echo "== native core (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --preset native-asan -j "$jobs" || status=1
echo "== native core, threaded tests (ThreadSanitizer)"
ctest --preset native-tsan -j "$jobs" || status=1
echo "== native fuzz targets"
ctest --preset native-fuzz -j "$jobs" || status=1
echo "== windows (under Wine)"
# A Wine process now and then exits at start-up before the test program runs
# (no output at all); such a test gets one more run.
ctest --preset windows -j "$jobs" --repeat until-pass:2 || status=1
exit $status
