#!/usr/bin/env bash
# Sets up the machine, builds the native sanitizer target (tests and fuzz
# targets), the ThreadSanitizer tests and the Windows target, and runs every
# test: Windows tests under Wine, the threaded ones under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

# ccache serves clones of the tree in other folders too; the compiled objects
# do not depend on where the tree is.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

for preset in native-asan native-tsan windows; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done

source tools/wine-env.sh
lvx_wine_start

jobs=$(nproc)
status=0
echo "== native core and fuzz targets (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --preset native-asan -j "$jobs" || status=1
echo "== native core, threaded tests (ThreadSanitizer)"
ctest --preset native-tsan -j "$jobs" || status=1
echo "== windows (under Wine)"
# A Wine process now and then exits at start-up before the test program runs
# (no output at all); such a test gets one more run.
ctest --preset windows -j "$jobs" --repeat until-pass:2 || status=1
exit $status
