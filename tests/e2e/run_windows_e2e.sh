#!/usr/bin/env bash
# The whole workflow of tavorin.exe in a real window under Wine, as a
# Windows user does it: a hash thread on the clipboard, a click on 検索, the
# capture in TEMP, the export through the File menu and the system's save
# dialog, Alt+F4, and the files the close writes. Wine's windows platform
# (not offscreen) draws on an Xvfb server of the script's own.
#
#   run_windows_e2e.sh TAVORIN_EXE WINE WINEPREFIX
#
# Exit 0 when everything held, 1 on a failure (the work directory with a
# screenshot is kept and named), 77 when no X server or Wine can be had.
# TAVORIN_E2E_DISPLAY=:N runs the X server on display N instead of the first
# free one. TAVORIN_E2E_SHOTS=DIR also saves windows.png (the window after 検索 and a
# click on the first row) into DIR.
set -uo pipefail

EXE=${1:?usage: run_windows_e2e.sh TAVORIN_EXE WINE WINEPREFIX}
WINE=${2:-}
PREFIX=${3:?usage: run_windows_e2e.sh TAVORIN_EXE WINE WINEPREFIX}
HERE=$(cd "$(dirname "$0")" && pwd)
SHOTS=${TAVORIN_E2E_SHOTS:-}
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# shellcheck source=e2e-common.sh
source "$HERE/e2e-common.sh"
LOG_NAME=tavorin.exe

[[ -n "$WINE" && -x "$WINE" ]] || skip "Wine is not installed (tools/test-windows.sh installs it)"
for tool in Xvfb xdotool xclip iconv; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (tools/deps.sh installs it); no real-window run here"
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavorin-wine-e2e.XXXXXX")
HOME_DIR=$WORK/home
export WINEPREFIX=$PREFIX WINEDEBUG=-all
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
mkdir -p "$PREFIX"
# Wine hands no QT_* variable to the program; WINEQT_X arrives as QT_X.
export WINEQT_FORCE_STDERR_LOGGING=1

# The prefix's wineserver and desktop belong to this display: they end with
# it, so the next run starts them on its own.
before_display_ends() { "$WINESERVER" -k 2>/dev/null; }

# The Windows name of a Unix path: Wine's drive Z: is the root.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

click_at() { xdotool mousemove --window "$WINDOW" "$1" "$2" click 1; }

# A visible window named by the pattern (Wine gives X windows the titles).
visible_named() { [[ -n $(xdotool search --all --onlyvisible --name "$1" 2>/dev/null) ]]; }

# --- An X server of our own, on the first free display --------------------
# (or on TAVORIN_E2E_DISPLAY, e.g. :94, where displays are handed out)
if [[ -n "${TAVORIN_E2E_DISPLAY:-}" ]]; then
    echo "${TAVORIN_E2E_DISPLAY#:}" >"$WORK/display"
    Xvfb "$TAVORIN_E2E_DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    sleep 1
else
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" \
        >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
fi
display_ready() { [[ -s "$WORK/display" ]] || ! kill -0 "$XVFB_PID" 2>/dev/null; }
until_ok 10 display_ready
if ! kill -0 "$XVFB_PID" 2>/dev/null || [[ ! -s "$WORK/display" ]]; then
    reason=$(tail -n 1 "$WORK/xvfb.log" 2>/dev/null)
    skip "no X server could be started here${reason:+ (Xvfb: $reason)}"
fi
export DISPLAY=":$(tr -d '[:space:]' <"$WORK/display")"

# --- A home with a download list, so no first-start dialog ---------------
mkdir -p "$HOME_DIR"
printf 'dummy_existing_line\r\n' >"$HOME_DIR/download.txt"
printf '[Main]\r\nDFileName=%s\r\n' "$(winpath "$HOME_DIR/download.txt")" >"$HOME_DIR/Tavorin.INI"
cp "$HOME_DIR/download.txt" "$WORK/download.before"

# --- Start the program as Explorer would ------------------------------------
(cd "$WORK" && exec "$WINE" "$EXE" --home "$(winpath "$HOME_DIR")") >"$WORK/tavorin.log" 2>&1 &
APP_PID=$!

find_main() {
    WINDOW=$(xdotool search --all --onlyvisible --name 'ver4\.00$' 2>/dev/null | head -n 1)
    [[ -n "$WINDOW" ]]
}
# A fresh prefix is made on the first start: that takes a while.
until_ok 90 find_main || fail "the main window did not appear"
! visible_named '^Tavorin$' || fail "a message box came up at start"

# --- A hash thread on the clipboard, as a browser's copy leaves it --------
xclip -quiet -selection clipboard -t UTF8_STRING -i "$HERE/thread.txt" >/dev/null 2>&1 &
XCLIP_PID=$!
clipboard_ready() { xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q UTF8_STRING; }
until_ok 10 clipboard_ready || fail "xclip did not take the clipboard"

# --- Press 検索 --------------------------------------------------------------
# Without a window manager Wine's X window is the client area, as Qt's is
# on Linux: the button lies where run_e2e.sh aims (13,6 in the strip at 2,44).
sleep 0.5
click_at $((2 + 13 + 90)) $((44 + 6 + 10))
capture_written() { compgen -G "$HOME_DIR/TEMP/*.TXT" >/dev/null; }
until_ok 15 capture_written || fail "検索 wrote no capture file into TEMP"
sleep 0.5
captures=("$HOME_DIR"/TEMP/*.TXT)
((${#captures[@]} == 1)) || fail "expected one capture, found ${#captures[@]}"
[[ $(basename "${captures[0]}") =~ ^[0-9]{14}\.TXT$ ]] ||
    fail "capture name is not YYYYMMDDHHNNSS.TXT: ${captures[0]}"
iconv -f UTF-8 -t CP932 "$HERE/thread.txt" | sed 's/$/\r/' >"$WORK/capture.expected"
cmp -s "$WORK/capture.expected" "${captures[0]}" ||
    fail "the capture is not the clipboard text in CP932 with CR LF"

# The first row of the Winny grid, so that the screenshot shows its posts.
click_at 400 $((165 + 15))
if [[ -n "$SHOTS" ]]; then
    command -v import >/dev/null || fail "TAVORIN_E2E_SHOTS needs import (imagemagick)"
    sleep 1  # let the last paint reach the server
    mkdir -p "$SHOTS" && import -window "$WINDOW" "$SHOTS/windows.png" || fail "no screenshot"
fi

# --- Export through ファイル(F) > 一覧をファイルへ出力 and the save dialog ------
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
xdotool key --clearmodifiers alt+f
popup_open() {
    xdotool search --onlyvisible --name '' 2>/dev/null | grep -qvx "$WINDOW"
}
until_ok 10 popup_open || fail "Alt+F did not open the File menu"
sleep 0.3
xdotool key Down Return  # the menu opens on its first item; FileOut is the second
until_ok 20 visible_named '名前を付けて保存' || fail "the export did not open the save dialog"
DIALOG=$(xdotool search --all --onlyvisible --name '名前を付けて保存' | head -n 1)
xdotool windowfocus --sync "$DIALOG" 2>/dev/null
sleep 0.5
# Wine's dialog adds the filter's ".TXT" to a name whose extension differs in
# case; a name that has it is kept as typed.
EXPORT=$WORK/exported.TXT
xdotool key --clearmodifiers End shift+Home BackSpace
xdotool type --delay 5 "$(winpath "$EXPORT")"
sleep 0.3
xdotool key Return
until_ok 10 test -f "$EXPORT" || fail "the save dialog wrote no $EXPORT: $(ls "$WORK")"
until_ok 10 visible_named '^Tavorin$' || fail "no message box after the export"
xdotool key Return
message_gone() { ! visible_named '^Tavorin$'; }
until_ok 10 message_gone || fail "the message box after the export did not close"
iconv -f UTF-8 -t CP932 "$HERE/expected_export.txt" | sed 's/$/\r/' >"$WORK/export.expected"
if ! cmp -s "$WORK/export.expected" "$EXPORT"; then
    diff <(iconv -f CP932 -t UTF-8 "$WORK/export.expected") \
        <(iconv -f CP932 -t UTF-8 "$EXPORT") >&2
    fail "the exported lines differ from the expected ones"
fi

# --- Alt+F4, as a Windows user closes a window -------------------------------
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
xdotool key --clearmodifiers alt+F4
app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
until_ok 20 app_gone || fail "the window did not close on Alt+F4"
wait "$APP_PID"
status=$?
APP_PID=
((status == 0)) || fail "tavorin.exe exited with status $status"

check_what_closing_wrote "$HOME_DIR"
# Every line of the file ends with CR LF, as the classic program wrote it.
! LC_ALL=C grep -aqv $'\r$' "$HOME_DIR/Tavorin.INI" || fail "Tavorin.INI has a line without CR LF"
LC_ALL=C grep -aqxF "DFileName=$(winpath "$HOME_DIR/download.txt")"$'\r' "$HOME_DIR/Tavorin.INI" ||
    fail "the download list setting did not survive the close"
cmp -s "$WORK/download.before" "$HOME_DIR/download.txt" ||
    fail "download.txt changed, though nothing was added"

echo "PASSED: capture, export and close of tavorin.exe in a real window under Wine on $DISPLAY"
