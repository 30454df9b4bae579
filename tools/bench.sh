#!/usr/bin/env bash
# Builds the optimised native core and runs the benchmarks of the hot paths.
# Embree is installed as the kd-tree's reference only; the product never
# links it. Extra arguments go to the benchmark program (for example
# --benchmark_filter=kdtree).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
if ! dpkg-query -W -f='${Status}' libembree-dev 2>/dev/null | grep -q '^install ok installed$'; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libembree-dev >/dev/null
fi

cmake --preset native-release >/dev/null
cmake --build --preset native-release
build/native-release/render/lvx_render_bench "$@"
