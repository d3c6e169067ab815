#!/usr/bin/env bash
# What `cmake --install` gives a user: the program, its desktop entry, its
# icons and the guide in their places; --version and --help without a
# display; and, for a user who cannot write the program's directory, files
# kept in $XDG_DATA_HOME/Tavorin/ unless --home says otherwise.
#
#   run_install.sh BUILD_DIR
#
# Exit 0 when everything held, 1 on a failure, 77 when the read-only case
# cannot be shown here (root with no way to become another user).
set -uo pipefail

BUILD=${1:?usage: run_install.sh BUILD_DIR}
export LC_ALL=C.UTF-8

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavorin-install.XXXXXX")
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
    fail "cmake --install: $(tail -n 3 "$WORK/install.log")"

for file in bin/tavorin bin/tavorin-window share/applications/tavorin.desktop \
    share/icons/hicolor/scalable/apps/tavorin.svg share/icons/hicolor/64x64/apps/tavorin.png \
    share/icons/hicolor/128x128/apps/tavorin.png share/tavorin/Readme.TXT; do
    [[ -f "$PREFIX/$file" ]] || fail "not installed: $file"
done
[[ -x "$PREFIX/bin/tavorin" ]] || fail "bin/tavorin is not executable"
# The launcher scans by itself and must not load the window's libraries.
! ldd "$PREFIX/bin/tavorin" | grep -q 'libQt' || fail "bin/tavorin loads Qt"

DESKTOP=$PREFIX/share/applications/tavorin.desktop
for line in '^Exec=tavorin' '^Icon=tavorin$' '^Type=Application$' '^Name=' '^Name\[ja\]=' \
    '^Categories=.*Network;.*P2P;'; do
    grep -q "$line" "$DESKTOP" || fail "the desktop entry has no line matching $line"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$DESKTOP" || fail "desktop-file-validate rejects the entry"
fi
# The guide is read by a Windows-minded user's viewer: Shift_JIS, not UTF-8.
iconv -f CP932 -t UTF-8 "$PREFIX/share/tavorin/Readme.TXT" >/dev/null ||
    fail "the installed Readme.TXT is not CP932"
! iconv -f UTF-8 -t UTF-8 "$PREFIX/share/tavorin/Readme.TXT" >/dev/null 2>&1 ||
    fail "the installed Readme.TXT is UTF-8, not CP932"

version=$(env -u DISPLAY "$PREFIX/bin/tavorin" --version) || fail "--version failed"
[[ "$version" =~ ^Tavorin\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed: $version"
help=$(env -u DISPLAY "$PREFIX/bin/tavorin" --help) || fail "--help failed"
for word in --home --version --help scan; do
    grep -q -- "$word" <<<"$help" || fail "--help does not mention $word"
done

# --- A user who cannot write the installation ------------------------------
# Root ignores permissions, so as root the program runs as nobody.
AS_USER=()
if (($(id -u) == 0)); then
    if command -v setpriv >/dev/null; then
        AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
        echo "SKIPPED: root without setpriv cannot show the read-only installation"
        exit 77
    fi
fi
chmod 755 "$WORK"
chmod -R a+rX,a-w "$PREFIX"
USER_DIR=$WORK/user
mkdir -p "$USER_DIR" && chmod 777 "$USER_DIR"
printf 'x.avi 1 0123456789abcdef0123456789abcdef\r\n' >"$USER_DIR/thread.txt"
chmod 644 "$USER_DIR/thread.txt"

# The batch scan resolves the program's directory exactly as the window does.
run_as_user() {
    "${AS_USER[@]}" env -u DISPLAY HOME="$USER_DIR" XDG_DATA_HOME="$USER_DIR/data" "$@"
}
run_as_user "$PREFIX/bin/tavorin" scan --utf8 "$USER_DIR/thread.txt" >"$WORK/scan.out" 2>&1 ||
    fail "scan as a user failed: $(cat "$WORK/scan.out")"
grep -q '0123456789abcdef0123456789abcdef' "$WORK/scan.out" || fail "scan found nothing"
[[ -d "$USER_DIR/data/Tavorin" ]] || fail "no \$XDG_DATA_HOME/Tavorin/ for a read-only install"
[[ ! -e "$PREFIX/bin/Tavorin.INI" && ! -e "$PREFIX/bin/TEMP" ]] ||
    fail "files appeared beside the installed program"

run_as_user "$PREFIX/bin/tavorin" --home "$USER_DIR/own" scan "$USER_DIR/thread.txt" \
    >/dev/null 2>&1 || fail "scan with --home failed"
[[ -d "$USER_DIR/own" ]] || fail "--home did not win over \$XDG_DATA_HOME"

echo "PASSED: installed files, --version, --help, and the user's data directory"
