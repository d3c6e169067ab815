#!/usr/bin/env bash
# Cross-builds the core (src/base, src/text, the settings store) for 64-bit
# Windows with MinGW-w64 and runs its tests under Wine. Installs what is
# missing, has GoogleTest cross-built into the Windows cache
# (tools/build-qt-windows.sh), and keeps a Wine prefix of its own inside the
# build directory. Exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 libgtest-dev cmake make)
missing=()
for pkg in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    SUDO=()
    if [[ $(id -u) -ne 0 ]]; then
        SUDO=(sudo)
    fi
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "${missing[@]}"
fi

BUILD_DIR=${WINDOWS_BUILD_DIR:-build-windows}
JOBS=${JOBS:-$(nproc)}
mkdir -p "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)

# Debian ships GoogleTest for the build machine only: tools/build-qt-windows.sh
# builds it once with the cross compiler into the shared cache, from the
# sources libgtest-dev installs.
JOBS=$JOBS tools/build-qt-windows.sh googletest
GTEST_PREFIX=${TAVORIN_WINDOWS_CACHE:-$HOME/.cache/tavorin-windows}/deps

cmake --preset windows-core -B "$BUILD_DIR" -DGTest_DIR="$GTEST_PREFIX/lib/cmake/GTest"
cmake --build "$BUILD_DIR" -j"$JOBS"

# One prefix per build directory and one wineserver kept for the whole run,
# stopped after it. The prefix is made, and Wine's own services started,
# before the tests with their output to /dev/null: a service started by the
# first test would hold ctest's output pipe open and ctest would wait for it.
export WINEPREFIX=$BUILD_DIR/wine-prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
"$WINESERVER" -p
trap '"$WINESERVER" -k || true' EXIT
"$WINE" wineboot --init </dev/null >/dev/null 2>&1
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error --timeout 300 -j"$JOBS"
