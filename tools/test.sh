#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# the whole test suite headless. Exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
# Every tracked C++ file as .clang-format writes it; FORMAT_CHECK=0 skips the
# check while a change is still being shaped.
if [[ ${FORMAT_CHECK:-1} != 0 ]]; then
    tools/check-format.sh
fi
BUILD_DIR=${BUILD_DIR:-build-test}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_WERROR=ON
cmake --build "$BUILD_DIR" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j"$(nproc)"

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build of its own without the benchmarks; it must be just as clean.
# SANITIZE=0 skips it for a quick local run.
if [[ ${SANITIZE:-1} != 0 ]]; then
    SAN_DIR=${SAN_BUILD_DIR:-$BUILD_DIR-asan}
    cmake -S . -B "$SAN_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_WERROR=ON \
        -DTAVORIN_SANITIZE=ON -DTAVORIN_BENCH=OFF
    cmake --build "$SAN_DIR" -j"$(nproc)"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$SAN_DIR" --output-on-failure --no-tests=error -j"$(nproc)"
fi

# The whole program cross-built for Windows and its tests run under Wine;
# WINDOWS=0 skips it for a quick local run.
if [[ ${WINDOWS:-1} != 0 ]]; then
    LINUX_BUILD_DIR=$BUILD_DIR tools/test-windows.sh
fi
