#!/usr/bin/env bash
# Renders the outdoor sample scene with the toon kernel through the render
# job and writes out/outdoor_toon.png. The render station program will take
# this job over; until then the render job's own end-to-end check drives it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
cmake --preset native-release >/dev/null
cmake --build --preset native-release --target render_tests
mkdir -p out
(cd out && ../build/native-release/render/render_tests --gtest_filter='render_image.*' --gtest_brief=1)
echo "written: out/outdoor_toon.png"
