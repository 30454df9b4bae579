#!/usr/bin/env bash
# Cross-builds the image and archive libraries that Debian ships for Linux
# only (libpng, libjpeg-turbo, libtiff, minizip) as static mingw-w64 libraries,
# from Debian's own source packages, into a cache prefix outside the tree.
# zlib comes from libz-mingw-w64-dev. Skipped when the cached build matches
# the source versions and this script.
#   usage: build-deps.sh TRIPLET PREFIX
# PREFIX is a symbolic link to the build of the current key, PREFIX-KEY: a
# build goes into a folder of its own and the link is replaced in one step,
# so that another run on this machine never sees a prefix half built or
# removed. Builds wait for each other (a lock beside the prefix); the second
# then finds the first one's build. The build's output goes to a log, whose
# last lines are shown when it fails.
set -euo pipefail

triplet=$1
prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/logged.sh"
case $triplet in
    x86_64-w64-mingw32) toolchain=$here/../cmake/toolchain-mingw64.cmake ;;
    i686-w64-mingw32) toolchain=$here/../cmake/toolchain-mingw32.cmake ;;
    *) echo "unknown triplet $triplet" >&2; exit 2 ;;
esac

sources=(libpng1.6 libjpeg-turbo tiff zlib)
key=$( { cat "$0"; apt-cache showsrc "${sources[@]}" | grep -E '^(Package|Version):'; } | sha256sum | cut -c1-16)
current() { [ "$(cat "$prefix/.key" 2>/dev/null)" = "$key" ]; }
if current; then
    echo "deps: $triplet up to date"
    exit 0
fi
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if current; then
    echo "deps: $triplet up to date (built by another run meanwhile)"
    exit 0
fi

echo "deps: building $triplet libraries into the cache"
build=$prefix-$key
work=$(mktemp -d)
log=$(mktemp --tmpdir lumivexon-deps.XXXXXX.log)
trap 'status=$?; rm -rf "$work"; if [ $status = 0 ]; then rm -f "$log"; else rm -rf "$build"; fi' EXIT
rm -rf "$build"
mkdir -p "$build"
cd "$work"
logged "$log" apt-get source -q "${sources[@]/%//bookworm}"

jobs=$(nproc)
# A failed configure's own log lives in the work folder, which goes at the
# end: its text is kept in the build's log, where the failure's lines show it.
configure() {  # configure SOURCE_DIR [cmake options...]
    local src=$1 status=0; shift
    cmake -S "$src" -B "$src/_build" "$@" || status=$?
    if [ "$status" != 0 ] && [ -f "$src/_build/CMakeFiles/CMakeError.log" ]; then
        echo "-- $src/_build/CMakeFiles/CMakeError.log (removed with the work folder):"
        cat "$src/_build/CMakeFiles/CMakeError.log"
    fi
    return "$status"
}
cmake_dep() {  # cmake_dep SOURCE_DIR [options...]
    local src=$1; shift
    logged "$log" configure "$src" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$build" -DCMAKE_PREFIX_PATH="$build" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_SHARED_LIBS=OFF "$@"
    logged "$log" cmake --build "$src/_build" -j "$jobs"
    logged "$log" cmake --install "$src/_build"
}

export LVX_DEPS_PREFIX=$build
cmake_dep libjpeg-turbo-*/ -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
cmake_dep libpng1.6-*/ -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
cmake_dep tiff-*/ -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
    -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF -Djpeg=ON -Dzlib=ON

# minizip is five C files of zlib's contributions.
minizip=$(echo zlib-*/contrib/minizip)
mkdir -p "$build/include/minizip" "$work/minizip"
for f in ioapi unzip zip mztools iowin32; do
    logged "$log" "$triplet-gcc-posix" -O2 -c "$minizip/$f.c" -o "$work/minizip/$f.o"
    cp "$minizip/$f.h" "$build/include/minizip/"
done
cp "$minizip/crypt.h" "$build/include/minizip/"
logged "$log" "$triplet-ar" rcs "$build/lib/libminizip.a" "$work"/minizip/*.o
echo "$key" > "$build/.key"

# The link moves in by a rename. A prefix of an older layout (a folder) is
# moved aside first; earlier builds go once the link names the new one.
if [ -d "$prefix" ] && [ ! -L "$prefix" ]; then
    mv -T "$prefix" "$prefix-old.$$"
fi
ln -sfn "$(basename "$build")" "$prefix.new.$$"
mv -T "$prefix.new.$$" "$prefix"
for old in "$prefix"-*; do
    [ "$old" = "$build" ] || rm -rf "$old"
done
echo "deps: $triplet done"
