#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the C++ sources, using
# the compile commands of a build (built first, so that Qt's generated headers
# exist). Reports only; not part of CI.
#   tools/tidy.sh                 every source file
#   tools/tidy.sh 'src/text/'     the files whose path matches the pattern
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
if ! command -v run-clang-tidy >/dev/null; then
    echo "clang-tidy is missing: sudo apt-get install clang-tidy" >&2
    exit 2
fi
BUILD_DIR=${BUILD_DIR:-build-test}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build "$BUILD_DIR" -j"$JOBS"
run-clang-tidy -quiet -p "$BUILD_DIR" -j "$JOBS" "$PWD/(src|tests|bench|fuzz)/.*${1:-}"
