#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12 (run as root).
# Idempotent: packages already present are skipped, so a second run is quick.
#   usage: setup.sh [--32bit | --packages]
#   --32bit: also the 32-bit Windows libraries; --packages: the Debian
#   packages only, not the Windows libraries
set -euo pipefail

with_32bit=""
packages_only=""
case "${1:-}" in
    --32bit) with_32bit=1 ;;
    --packages) packages_only=1 ;;
    "") ;;
    *) echo "usage: $0 [--32bit | --packages]" >&2; exit 2 ;;
esac

packages=(
    cmake ninja-build ccache dpkg-dev nasm
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
    wine wine64 xvfb
    g++ clang libclang-rt-14-dev
    zlib1g-dev libpng-dev libjpeg-dev libtiff-dev libminizip-dev
    googletest libgtest-dev libbenchmark-dev imagemagick librsvg2-bin unzip assimp-utils
)

here=$(cd "$(dirname "$0")" && pwd)
source "$here/logged.sh"
# apt's output goes to a log, shown when a step fails; kept then.
log=$(mktemp --tmpdir lumivexon-setup.XXXXXX.log)
trap '[ $? != 0 ] || rm -f "$log"' EXIT

missing=()
find_missing() {
    missing=()
    local p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
    done
}
find_missing

# The mingw libraries are built from Debian's source packages: make sure the
# archive's source entries are known to apt.
src_list=/etc/apt/sources.list.d/lumivexon-src.sources
has_sources() { grep -rqsE '^(Types: *deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; }

if ((${#missing[@]})) || ! has_sources; then
    # One set-up at a time changes the system (another run on this machine
    # waits here, then finds what the first installed); apt itself waits for
    # any other user of its locks.
    exec 9>/var/lock/lumivexon-apt.lock
    flock 9
    find_missing
    need_update=""
    if ! has_sources; then
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
        else
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "${src_list%.sources}.list"
        fi
        need_update=1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt=(apt-get -o DPkg::Lock::Timeout=1800)
    if ((${#missing[@]})) || [ -n "$need_update" ]; then
        echo "setup: updating apt's package lists"
        logged "$log" "${apt[@]}" update -q
    fi
    if ((${#missing[@]})); then
        echo "setup: installing ${missing[*]}"
        logged "$log" "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
    fi
    exec 9>&-
fi
echo "setup: packages ready"
[ -z "$packages_only" ] || exit 0

: "${LVX_CACHE:=${XDG_CACHE_HOME:-$HOME/.cache}/lumivexon}"
"$here/build-deps.sh" x86_64-w64-mingw32 "$LVX_CACHE/deps/x86_64-w64-mingw32"
if [ -n "$with_32bit" ]; then
    "$here/build-deps.sh" i686-w64-mingw32 "$LVX_CACHE/deps/i686-w64-mingw32"
fi
