#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a fixed time or run count.
#
#   tools/fuzz.sh [SECONDS | RUNSr] [TARGET...]
#
#   tools/fuzz.sh            every target for 60 seconds
#   tools/fuzz.sh 600        every target for 10 minutes
#   tools/fuzz.sh 5000000r   every target for 5 million runs
#   tools/fuzz.sh 60 lists   one target
#
# JOBS (default 5) targets run at once. The corpus each run grows is kept in
# $BUILD_DIR/corpus/TARGET and starts from fuzz/corpus/TARGET; a crash leaves
# its input in $BUILD_DIR/artifacts/TARGET and makes the script exit non-zero.
# Fix the cause, then keep the input in fuzz/regressions/TARGET/ so that the
# test suite replays it.
set -uo pipefail
cd "$(dirname "$0")/.."

LIMIT=${1:-60}
shift || true
TARGETS=("$@")
if ((${#TARGETS[@]} == 0)); then
    TARGETS=(hash_scan post_extract profile lists words_net anchors answers)
fi
BUILD_DIR=${BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-5}

# clang and its run-time libraries are needed here only, not by the tests.
need=()
command -v clang++ >/dev/null || need+=(clang)
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
    need+=(libclang-rt-14-dev)
if ((${#need[@]})); then
    SUDO=()
    [[ $(id -u) -eq 0 ]] || SUDO=(sudo)
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        clang libclang-rt-14-dev
fi

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVORIN_GUI=OFF -DTAVORIN_TESTS=OFF -DTAVORIN_BENCH=OFF \
    -DTAVORIN_SANITIZE=ON -DTAVORIN_FUZZ=ON >/dev/null || exit 1
cmake --build "$BUILD_DIR" -j"$JOBS" --target "${TARGETS[@]/#/fuzz_}" || exit 1

if [[ $LIMIT == *r ]]; then
    LIMIT_FLAG=-runs=${LIMIT%r}
else
    LIMIT_FLAG=-max_total_time=$LIMIT
fi
# Leaks count as failures; UBSan already stops at its first report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The targets write scratch files; keep them off the disk when we can.
[[ -d /dev/shm && -w /dev/shm ]] && export TMPDIR=${TMPDIR:-/dev/shm}

run() {
    local t=$1
    local corpus=$BUILD_DIR/corpus/$t artifacts=$BUILD_DIR/artifacts/$t
    mkdir -p "$corpus" "$artifacts"
    "$BUILD_DIR/fuzz/fuzz_$t" "$LIMIT_FLAG" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "fuzz/corpus/$t" >"$BUILD_DIR/fuzz-$t.log" 2>&1
    echo $? >"$BUILD_DIR/fuzz-$t.rc"
}

for t in "${TARGETS[@]}"; do
    rm -f "$BUILD_DIR/fuzz-$t.rc"
    while (($(jobs -rp | wc -l) >= JOBS)); do sleep 1; done
    run "$t" &
done
wait
status=0
for t in "${TARGETS[@]}"; do
    if [[ $(cat "$BUILD_DIR/fuzz-$t.rc" 2>/dev/null) == 0 ]]; then
        result=ok
    else
        result=FAILED
        status=1
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD_DIR/fuzz-$t.log" |
        grep -o '[0-9]*$' || echo '?')
    secs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$BUILD_DIR/fuzz-$t.log" |
        grep -o '[0-9]*$' || echo '?')
    files=$(find "$BUILD_DIR/corpus/$t" -type f | wc -l)
    printf '%-13s %-6s runs=%s exec/s=%s corpus=%s files  (log: %s)\n' "$t" "$result" "$runs" \
        "$secs" "$files" "$BUILD_DIR/fuzz-$t.log"
done
exit $status
