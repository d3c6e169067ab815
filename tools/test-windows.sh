#!/usr/bin/env bash
# Cross-builds the whole program (the window, every command, the importer and
# the hash memory) and its tests for 64-bit Windows with MinGW-w64 against the
# static Qt and libraries of tools/build-qt-windows.sh's cache, and runs every
# test executable under Wine, the window's offscreen. Installs what is
# missing, builds the cache the first time (reuses it after), and keeps a
# Wine prefix of its own inside the build directory. Exits non-zero when a
# test fails.
#   WINDOWS_BUILD_DIR   the build directory (build-windows-all)
#   JOBS                parallel jobs, for the cache, the build and ctest
#   TAVORIN_WINDOWS_CACHE  the cache (~/.cache/tavorin-windows)
#   LINUX_BUILD_DIR     the native build whose tavorin the scan test compares
#                       with (build-test, as tools/test.sh builds it)
set -euo pipefail
cd "$(dirname "$0")/.."

# fonts-ipafont-gothic: offscreen Qt draws Japanese text with it under Wine.
PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 libgtest-dev libpcre2-dev cmake ninja-build
    fonts-ipafont-gothic)
tools/deps.sh "${PACKAGES[@]}"

BUILD_DIR=${WINDOWS_BUILD_DIR:-build-windows-all}
JOBS=${JOBS:-$(nproc)}
mkdir -p "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)

# Qt, uchardet, libxml2, SQLite, ICU and GoogleTest cross-built from Debian's
# sources into the cache: about 12 minutes with 8 cores the first time, half
# a second once every part's stamp matches. The toolchain file
# (cmake/windows-cache.cmake) finds them there, GoogleTest included.
time_start=$(date +%s.%N)
JOBS=$JOBS tools/build-qt-windows.sh
time_cache=$(date +%s.%N)

# tavorin.exe's scan output is held byte for byte to the Linux program's
# (e2e_windows_scan): the native build's tavorin, as tools/test.sh builds it.
LINUX_BUILD_DIR=${LINUX_BUILD_DIR:-build-test}
tools/deps.sh
cmake -S . -B "$LINUX_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_WERROR=ON >/dev/null
cmake --build "$LINUX_BUILD_DIR" --target tavorin -j"$JOBS"
LINUX_TAVORIN=$(cd "$LINUX_BUILD_DIR" && pwd)/tavorin

cmake --preset windows -B "$BUILD_DIR" -DTAVORIN_LINUX_TAVORIN="$LINUX_TAVORIN"
cmake --build "$BUILD_DIR" -j"$JOBS"
time_build=$(date +%s.%N)

# One prefix per build directory and one wineserver kept for the whole run,
# stopped after it. The prefix is made, and Wine's own services started,
# before the tests with their output to /dev/null: a service started by the
# first test would hold ctest's output pipe open and ctest would wait for it.
# The tests' own variables (the prefix, the offscreen platform, the fonts)
# are set by their CTest entries (cmake/TavorinTest.cmake).
export WINEPREFIX=$BUILD_DIR/wine-prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# A server left by a run that was killed would refuse a second one.
"$WINESERVER" -k 2>/dev/null || true
"$WINESERVER" -w 2>/dev/null || true
"$WINESERVER" -p
trap '"$WINESERVER" -k || true' EXIT
"$WINE" wineboot --init </dev/null >/dev/null 2>&1
# A Wine start at the head of the parallel run once failed in 20 ms with no
# output at all (test_memory.exe; not seen again in nine runs): a test that
# fails is run once more before the suite counts it failed.
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error --timeout 300 -j"$JOBS" \
    --repeat until-pass:2
time_tests=$(date +%s.%N)
awk -v a="$time_start" -v b="$time_cache" -v c="$time_build" -v d="$time_tests" \
    'BEGIN { printf "Windows suite: cache %.1f s, build %.1f s, tests %.1f s\n", b - a, c - b, d - c }'
