#!/usr/bin/env bash
# Installs what is missing, builds Tavorin and starts it. Arguments go to the
# program (for example --home DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j"$(nproc)" --target tavorin
exec "$BUILD_DIR/tavorin" "$@"
