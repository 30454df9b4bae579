#!/usr/bin/env bash
# Cross-builds the image and archive libraries that Debian ships for Linux
# only (libpng, libjpeg-turbo, libtiff, minizip) as static mingw-w64 libraries,
# from Debian's own source packages, into a cache prefix outside the tree.
# zlib comes from libz-mingw-w64-dev. Skipped when the cached build matches
# the source versions and this script.
#   usage: build-deps.sh TRIPLET PREFIX
set -euo pipefail

triplet=$1
prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
case $triplet in
    x86_64-w64-mingw32) toolchain=$here/../cmake/toolchain-mingw64.cmake ;;
    i686-w64-mingw32) toolchain=$here/../cmake/toolchain-mingw32.cmake ;;
    *) echo "unknown triplet $triplet" >&2; exit 2 ;;
esac

sources=(libpng1.6 libjpeg-turbo tiff zlib)
key=$( { cat "$0"; apt-cache showsrc "${sources[@]}" | grep -E '^(Package|Version):'; } | sha256sum | cut -c1-16)
if [ "$(cat "$prefix/.key" 2>/dev/null)" = "$key" ]; then
    echo "deps: $triplet up to date"
    exit 0
fi

echo "deps: building $triplet libraries into the cache"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
cd "$work"
apt-get source -qq "${sources[@]/%//bookworm}" >/dev/null 2>&1

jobs=$(nproc)
cmake_dep() {  # cmake_dep SOURCE_DIR [options...]
    local src=$1; shift
    cmake -S "$src" -B "$src/_build" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
    cmake --build "$src/_build" -j "$jobs" >/dev/null
    cmake --install "$src/_build" >/dev/null
}

export LVX_DEPS_PREFIX=$prefix
cmake_dep libjpeg-turbo-*/ -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
cmake_dep libpng1.6-*/ -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
cmake_dep tiff-*/ -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
    -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF -Djpeg=ON -Dzlib=ON

# minizip is five C files of zlib's contributions.
minizip=$(echo zlib-*/contrib/minizip)
mkdir -p "$prefix/include/minizip" "$work/minizip"
for f in ioapi unzip zip mztools iowin32; do
    "$triplet-gcc-posix" -O2 -c "$minizip/$f.c" -o "$work/minizip/$f.o"
    cp "$minizip/$f.h" "$prefix/include/minizip/"
done
cp "$minizip/crypt.h" "$prefix/include/minizip/"
"$triplet-ar" rcs "$prefix/lib/libminizip.a" "$work"/minizip/*.o

echo "$key" > "$prefix/.key"
echo "deps: $triplet done"
