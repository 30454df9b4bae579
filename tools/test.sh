#!/usr/bin/env bash
# Sets up the machine, builds the Windows target, the native sanitizer target
# and the native fuzz targets, and runs every test (Windows tests under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

for preset in native-asan native-fuzz windows; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done

source tools/wine-env.sh
lvx_wine_start

jobs=$(nproc)
status=0
echo "== native core (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --preset native-asan -j "$jobs" || status=1
echo "== native fuzz targets"
ctest --preset native-fuzz -j "$jobs" || status=1
echo "== windows (under Wine)"
# A Wine process now and then exits at start-up before the test program runs
# (no output at all); such a test gets one more run.
ctest --preset windows -j "$jobs" --repeat until-pass:2 || status=1
exit $status
