#!/usr/bin/env bash
# Refuses an include that points up the layers (docs/ARCHITECTURE.md):
# each folder of src/ may include only itself and the folders below it, and
# base/, text/, the settings store and cli/ include no Qt. Prints each offending
# line and exits 1; run by ctest as include_rules.
set -euo pipefail
cd "$(dirname "$0")/../src"

# folder -> the folders (or single headers) its files may include.
declare -A allowed=(
    [base]="base"
    [text]="base text"
    [settings_store]="base text settings/Settings.h"
    [import]="base import"
    [memory]="base text memory"
    [platform]="base platform"
    [settings]="base text platform settings"
    [download]="base text platform settings/Settings.h download"
    [view]="base text platform settings/Settings.h download view"
    [saved]="base text platform saved"
    [history]="base text platform settings/Settings.h download memory view history"
    [cli]="base text import memory settings/Settings.h cli"
    [app]="*"
)
# Folders whose files link no Qt at all.
no_qt="base text import memory settings_store cli"

status=0
while IFS= read -r -d '' file; do
    folder=${file%%/*}
    case $file in settings/Settings.*) folder=settings_store ;; esac
    # A folder without a rule of its own may include anything but app/.
    rule=${allowed[$folder]:-"* -app"}
    while IFS=: read -r line text; do
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
        ok=0
        if [[ $rule == "*" ]]; then
            ok=1
        elif [[ $rule == "* -app" ]]; then
            [[ $target != app/* ]] && ok=1
        else
            for allow in $rule; do
                if [[ $target == "$allow" || $target == "$allow"/* ]]; then ok=1; fi
            done
        fi
        if ((!ok)); then
            echo "src/$file:$line: $folder/ may not include \"$target\"" >&2
            status=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    if [[ " $no_qt " == *" $folder "* ]]; then
        while IFS=: read -r line text; do
            echo "src/$file:$line: $folder/ links no Qt: $text" >&2
            status=1
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q|qt)' "$file" || true)
    fi
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | tr '\n' '\0')

if ((status == 0)); then echo "include rules: every include points down"; fi
exit $status
