#!/usr/bin/env bash
# The portable zip as a Windows user gets it: Tavorin/ with tavorin.exe,
# Readme.TXT and Ver.TXT and nothing else; the texts in Shift_JIS with CR LF,
# Windows' guide (not Linux's), the history naming this version; the program
# stripped, with its icon, version resource and Qt's Japanese texts inside,
# importing only the system's DLLs; and, unpacked, it runs under Wine.
#
#   run_windows_zip.sh BUILD_DIR VERSION WINE WINEPREFIX
#
# Exit 0 when everything held, 1 on a failure, 77 without Wine.
set -uo pipefail

BUILD=$(realpath "${1:?usage: run_windows_zip.sh BUILD_DIR VERSION WINE WINEPREFIX}")
VERSION=${2:?usage: run_windows_zip.sh BUILD_DIR VERSION WINE WINEPREFIX}
WINE=${3:-}
export WINEPREFIX=${4:?usage: run_windows_zip.sh BUILD_DIR VERSION WINE WINEPREFIX}
export LC_ALL=C.UTF-8 WINEDEBUG=-all
OBJDUMP=x86_64-w64-mingw32-objdump

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavorin-zip.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

cmake --build "$BUILD" --target windows-zip >"$WORK/build.log" 2>&1 ||
    fail "the windows-zip target: $(tail -n 5 "$WORK/build.log")"
ZIP=$BUILD/Tavorin-$VERSION-windows.zip
[[ -f "$ZIP" ]] || fail "no $ZIP"

listed=$(cmake -E tar tf "$ZIP" | sed 's|/$||' | LC_ALL=C sort | tr '\n' ' ')
[[ "$listed" == "Tavorin Tavorin/Readme.TXT Tavorin/Ver.TXT Tavorin/tavorin.exe " ]] ||
    fail "the zip holds: $listed"
(cd "$WORK" && cmake -E tar xf "$ZIP") || fail "the zip does not unpack"
DIR=$WORK/Tavorin

for text in Readme.TXT Ver.TXT; do
    file=$DIR/$text
    [[ -s "$file" ]] || fail "$text is empty"
    iconv -f CP932 -t UTF-8 "$file" >"$WORK/$text.utf8" || fail "$text is not CP932"
    ! iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 || fail "$text is UTF-8, not CP932"
    ! LC_ALL=C grep -aqv $'\r$' "$file" || fail "$text has a line without CR LF"
    ! grep -q '^#' "$WORK/$text.utf8" || fail "$text kept a block marker"
done
grep -qF '%APPDATA%\Tavorin\' "$WORK/Readme.TXT.utf8" || fail "Readme.TXT does not say %APPDATA%"
grep -qF 'tavorin.exe' "$WORK/Readme.TXT.utf8" || fail "Readme.TXT does not name tavorin.exe"
! grep -qF '.local/share' "$WORK/Readme.TXT.utf8" || fail "Readme.TXT is Linux's guide"
head -n 1 "$WORK/Ver.TXT.utf8" | grep -qF "Ver $VERSION" ||
    fail "Ver.TXT's first line does not name Ver $VERSION: $(head -n 1 "$WORK/Ver.TXT.utf8")"

EXE=$DIR/tavorin.exe
if command -v "$OBJDUMP" >/dev/null; then
    "$OBJDUMP" -h "$EXE" >"$WORK/sections.txt" && "$OBJDUMP" -p "$EXE" >"$WORK/pe.txt" ||
        fail "$OBJDUMP cannot read tavorin.exe"
    ! grep -q '\.debug_' "$WORK/sections.txt" || fail "tavorin.exe is not stripped"
    grep -q 'Subsystem.*Windows CUI' "$WORK/pe.txt" ||
        fail "tavorin.exe is not a console program (a command prompt would not wait for it)"
    dlls=$(awk '/DLL Name:/ { print tolower($3) }' "$WORK/pe.txt")
    for dll in $dlls; do
        case $dll in
        qt6* | libstdc++* | libgcc* | libwinpthread* | libicu* | libxml2* | libsqlite* | libuchardet*)
            fail "tavorin.exe needs $dll beside it" ;;
        esac
    done
fi
# The resources, by their names: the icon Qt and Explorer look for, the
# version's strings, and the embedded qtbase_ja.qm (a resource name has its
# length before it; rcc names are UTF-16 BE).
strings -el "$EXE" >"$WORK/utf16le.txt" && strings -eb "$EXE" >"$WORK/utf16be.txt" ||
    fail "strings cannot read tavorin.exe"
grep -qE '^.?IDI_ICON1$' "$WORK/utf16le.txt" || fail "tavorin.exe has no icon IDI_ICON1"
grep -qx "$VERSION" "$WORK/utf16le.txt" || fail "tavorin.exe's version resource lacks $VERSION"
grep -qx 'qtbase_ja.qm' "$WORK/utf16be.txt" || fail "tavorin.exe has no embedded qtbase_ja.qm"

[[ -n "$WINE" && -x "$WINE" ]] || {
    echo "SKIPPED: Wine is not installed; the unpacked program was not run"
    exit 77
}
# Into files: Wine's services, started with a fresh prefix, would hold a
# pipe open long after the program.
"$WINE" "$EXE" --version >"$WORK/version.out" 2>"$WORK/version.err" ||
    fail "--version: $(cat "$WORK/version.err")"
[[ $(head -n 1 "$WORK/version.out") == "Tavorin $VERSION"* ]] ||
    fail "--version printed: $(cat "$WORK/version.out")"
echo "PASSED: the zip's layout, texts and program"
