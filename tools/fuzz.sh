#!/usr/bin/env bash
# Builds the fuzz targets and runs each for longer than the tests do.
#   usage: fuzz.sh [SECONDS_EACH] [NAME_fuzz...]   (default 600 s, every target)
# What a run finds stays in build/native-asan/corpus/; a crash leaves its input
# in the current folder (crash-*).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
tools/setup.sh
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan

build=build/native-asan
targets=("$@")
if ((${#targets[@]} == 0)); then
    mapfile -t targets < <(find . -path ./build -prune -o -name '*_fuzz.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
fi
status=0
for name in "${targets[@]}"; do
    program=$(find "$build" -type f -name "$name" -perm -u+x | head -n 1)
    if [ -z "$program" ]; then
        echo "== $name: no such fuzz target in $build" >&2
        status=1
        continue
    fi
    seeds=${name%_fuzz}
    mkdir -p "$build/corpus/$seeds"
    echo "== $name ($seeds, $seconds s)"
    # The per-input limit catches a hang, not a busy machine (cmake/fuzzing.cmake).
    "$program" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=2048 \
        "$build/corpus/$seeds" "testdata/fuzz/$seeds" || status=1
done
exit $status
