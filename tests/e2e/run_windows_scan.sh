#!/usr/bin/env bash
# tavorin.exe's batch commands under Wine give, byte for byte, what the Linux
# program gives on the same files: standard output, the exit status, and the
# messages on standard error (with Windows' CR LF line ends), with and
# without --utf8 and --warnings. The files are the
# importer's fixtures (every form), one with a Japanese name, and some with
# broken bytes; the names are given relative, as a user types them.
#
#   run_windows_scan.sh TAVORIN_EXE WINE WINEPREFIX LINUX_TAVORIN
#
# LINUX_TAVORIN is the native build's tavorin (the cache variable
# TAVORIN_LINUX_TAVORIN of the Windows build). Exit 0 when all agree, 1 on a
# difference (shown), 77 when Wine or the Linux program is missing.
set -uo pipefail

EXE=${1:?usage: run_windows_scan.sh TAVORIN_EXE WINE WINEPREFIX LINUX_TAVORIN}
WINE=${2:-}
PREFIX=${3:?usage: run_windows_scan.sh TAVORIN_EXE WINE WINEPREFIX LINUX_TAVORIN}
LINUX=${4:-}
HERE=$(cd "$(dirname "$0")" && pwd)
DATA=$HERE/../data/import
# Wine reads the command line in the locale's code page: UTF-8 keeps the
# Japanese name whole.
export LC_ALL=C.UTF-8 LANG=C.UTF-8 WINEDEBUG=-all

skip() {
    echo "SKIPPED: $*"
    exit 77
}
[[ -n "$WINE" && -x "$WINE" ]] || skip "Wine is not installed (tools/test-windows.sh installs it)"
[[ -n "$LINUX" && -x "$LINUX" ]] ||
    skip "no Linux tavorin to compare with: configure with -DTAVORIN_LINUX_TAVORIN=PATH (the native build's tavorin)"

# The commands run in another directory.
EXE=$(realpath "$EXE") LINUX=$(realpath "$LINUX")
export WINEPREFIX=$(realpath -m "$PREFIX")
# A fresh prefix is made first, on its own: its making says so on stderr.
"$WINE" wineboot --init </dev/null >/dev/null 2>&1 || skip "wineboot cannot make $WINEPREFIX"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavorin-wine-scan.XXXXXX")
trap "rm -rf \"\$WORK\"" EXIT
failures=0

# Each side has a home of its own with the same Tavorin.INI.
mkdir -p "$WORK/files" "$WORK/home-linux" "$WORK/home-windows"
printf '[Main]\r\nResName=名前 投稿日 ID\r\n[Color]\r\nNetuZoWord=捏造\r\n' |
    iconv -f UTF-8 -t CP932 >"$WORK/home-linux/Tavorin.INI"
cp "$WORK/home-linux/Tavorin.INI" "$WORK/home-windows/Tavorin.INI"

cp "$DATA"/thread* "$DATA"/forms* "$WORK/files/"
cp "$DATA/thread-copied.txt" "$WORK/files/ハッシュスレ保存.txt"
# Broken bytes: a lead byte without its trail at the end, bytes no code
# page maps, and UTF-8 cut in the middle of a character.
{ cat "$DATA/thread-copied.txt"; printf '\x81'; } >"$WORK/files/broken-lead.txt"
{ cat "$DATA/thread-copied.txt"; printf '\xfd\xfe\xff\x80\xa0\r\n'; } >"$WORK/files/broken-unmapped.txt"
{ cat "$DATA/thread-utf8.txt"; printf '\xe3\x81\r\n\xef\xbb\r\n'; } >"$WORK/files/broken-utf8.txt"
files=()
while IFS= read -r name; do files+=("$name"); done < <(cd "$WORK/files" && LC_ALL=C ls)

# compare NAME ARGS...: the same command on both sides, from files/.
compare() {
    local name=$1
    shift
    (cd "$WORK/files" && "$LINUX" --home "$WORK/home-linux" "$@" >"$WORK/$name.linux.out" \
        2>"$WORK/$name.linux.err")
    echo $? >"$WORK/$name.linux.status"
    (cd "$WORK/files" && timeout 120 "$WINE" "$EXE" --home "Z:${WORK//\//\\}\\home-windows" "$@" \
        >"$WORK/$name.windows.out" 2>"$WORK/$name.windows.err")
    echo $? >"$WORK/$name.windows.status"
    # Messages are text, which Windows ends with CR LF; the output is bytes.
    sed 's/\r$//' "$WORK/$name.windows.err" >"$WORK/$name.windows.err.lf" &&
        mv "$WORK/$name.windows.err.lf" "$WORK/$name.windows.err"
    local part differs=0
    for part in out err status; do
        if ! cmp -s "$WORK/$name.linux.$part" "$WORK/$name.windows.$part"; then
            echo "FAILED: $name: standard $part differs (Linux, then Windows):" >&2
            diff -a "$WORK/$name.linux.$part" "$WORK/$name.windows.$part" | head -n 10 >&2
            differs=1
        fi
    done
    [[ -s "$WORK/$name.linux.out" ]] || { echo "FAILED: $name: no output at all" >&2; differs=1; }
    ((differs)) && failures=$((failures + 1))
    ((differs)) || echo "same: $name ($(wc -c <"$WORK/$name.linux.out") bytes, status $(cat "$WORK/$name.linux.status"))"
}

compare scan scan "${files[@]}"
compare scan-utf8 scan --utf8 "${files[@]}"
compare scan-warnings scan --warnings "${files[@]}"
compare scan-utf8-warnings scan --utf8 --warnings "${files[@]}"
compare scan-japanese-name scan ハッシュスレ保存.txt
compare scan-missing scan thread.dat no-such-file.txt
compare text-utf16 text thread-utf16le.txt
compare text-broken-utf8 text --utf8 broken-utf8.txt

((failures == 0)) || {
    echo "FAILED: $failures of the commands differ" >&2
    exit 1
}
echo "PASSED: tavorin.exe under Wine gives what the Linux tavorin gives"
