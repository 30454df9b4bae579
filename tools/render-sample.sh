#!/usr/bin/env bash
# Sets up, builds the render station program and renders the sample scene
# headless: `lumivexon -scene:... -start -quit -minimized` on a virtual
# display. The outputs land in out/scene/ beside the scene copy.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target lumivexon

rm -rf out/scene
mkdir -p out
cp -r app/scene out/scene

source tools/wine-env.sh
lvx_wine_start
status=0
tools/wine-run build/windows/app/lumivexon.exe "-scene:Z:$PWD/out/scene/scene.lvx" -start -quit -minimized \
    || status=$?
if [ "$status" -ne 1 ]; then
    echo "lumivexon ended with exit code $status" >&2
    exit 1
fi
# An outside reader opens the image; a blank one would have no spread.
image=out/scene/output_001_color.tga
convert "$image" -auto-orient out/sample.png
spread=$(identify -format '%[fx:standard_deviation]' "$image")
if ! awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }'; then
    echo "$image is blank" >&2
    exit 1
fi
echo "written: $image ($(identify -format '%wx%h' "$image")), also as out/sample.png;"
echo "frame buffer: out/scene/output.dsi"
