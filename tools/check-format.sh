#!/usr/bin/env bash
# Fails, listing the files, when a tracked C++ file differs from what the
# repository's .clang-format makes of it. `cmake --build BUILD --target format`
# rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
fi

# One clang-format per file, several at once, so that each drifting file is named.
mapfile -t drifting < <(printf '%s\0' "${files[@]}" | xargs -0 -r -P 8 -I{} \
    sh -c '"$0" --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' "$CLANG_FORMAT" {} | sort)

if ((${#drifting[@]} > 0)); then
    echo "Not formatted with .clang-format (${#drifting[@]} of ${#files[@]} files):" >&2
    printf '  %s\n' "${drifting[@]}" >&2
    echo "Run: cmake --build ${BUILD_DIR:-build-test} --target format" >&2
    exit 1
fi
echo "All ${#files[@]} C++ files are formatted."
