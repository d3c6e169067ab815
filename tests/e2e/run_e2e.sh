#!/usr/bin/env bash
# The whole workflow in a real window, as a person does it: a hash thread on
# the X clipboard, a click on 検索, the capture in TEMP, the export through
# the File menu and the real save dialog, the close box, and the files the
# close writes. Runs the real program in its own Xvfb server.
#
#   run_e2e.sh TAVORIN CLOSE_HELPER
#
# Exit 0 when everything held, 1 on a failure (the work directory with a
# screenshot is kept and named), 77 when no X server can be started here.
# TAVORIN_E2E_SHOTS=DIR also saves main.png and posts.png into DIR;
# TAVORIN_E2E_SCALE=N runs the window at QT_SCALE_FACTOR N (the clicks follow).
set -uo pipefail

TAVORIN=${1:?usage: run_e2e.sh TAVORIN CLOSE_HELPER}
CLOSE_HELPER=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
SHOTS=${TAVORIN_E2E_SHOTS:-}
SCALE=${TAVORIN_E2E_SCALE:-1}
export LC_ALL=C.UTF-8
# shellcheck source=e2e-common.sh
source "$HERE/e2e-common.sh"

for tool in Xvfb xdotool xclip iconv; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (tools/deps.sh installs it); no real-window run here"
done
[[ -n "$CLOSE_HELPER" && -x "$CLOSE_HELPER" ]] ||
    skip "the close-box helper was not built (Xlib headers, libx11-dev, missing)"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavorin-e2e.XXXXXX")
HOME_DIR=$WORK/home

# Design pixels to device pixels at the chosen scale.
px() { awk -v v="$1" -v s="$SCALE" 'BEGIN { printf "%d", v * s + 0.5 }'; }

click_at() { xdotool mousemove --window "$WINDOW" "$(px "$1")" "$(px "$2")" click 1; }

shot() {
    [[ -n "$SHOTS" ]] || return 0
    command -v import >/dev/null || fail "TAVORIN_E2E_SHOTS needs import (imagemagick)"
    sleep 0.5  # let the last paint reach the server
    mkdir -p "$SHOTS" && import -window "$WINDOW" "$SHOTS/$1" || fail "no screenshot $1"
}

# --- An X server of our own, on the first free display --------------------
# (No window manager: the program must work without one, and nothing moves.)
Xvfb -displayfd 3 -screen 0 "$(px 1280)x$(px 800)x24" -nolisten tcp \
    3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
display_ready() { [[ -s "$WORK/display" ]] || ! kill -0 "$XVFB_PID" 2>/dev/null; }
until_ok 10 display_ready
if ! kill -0 "$XVFB_PID" 2>/dev/null || [[ ! -s "$WORK/display" ]]; then
    reason=$(tail -n 1 "$WORK/xvfb.log" 2>/dev/null)
    skip "no X server could be started here${reason:+ (Xvfb: $reason)}"
fi
export DISPLAY=":$(tr -d '[:space:]' <"$WORK/display")"

# --- A home with a download list, so no first-start dialog ---------------
mkdir -p "$HOME_DIR" "$WORK/user"
printf 'dummy_existing_line\r\n' >"$HOME_DIR/download.txt"
printf '[Main]\r\nDFileName=%s\r\n' "$HOME_DIR/download.txt" >"$HOME_DIR/Tavorin.INI"
cp "$HOME_DIR/download.txt" "$WORK/download.before"

# --- Start the program as a desktop would ----------------------------------
# Under LeakSanitizer, what the system libraries of a real session keep is
# theirs (lsan.supp); our own leaks still fail.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$HERE/lsan.supp"
(
    cd "$WORK" &&
        exec env -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY -u QT_STYLE_OVERRIDE \
            QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$SCALE" HOME="$WORK/user" \
            XDG_CONFIG_HOME="$WORK/user/config" XDG_DATA_HOME="$WORK/user/data" \
            XDG_CACHE_HOME="$WORK/user/cache" "$TAVORIN" --home "$HOME_DIR"
) >"$WORK/tavorin.log" 2>&1 &
APP_PID=$!

# The main window is the visible one whose title ends with the version.
find_main() {
    WINDOW=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name 'ver4\.00$' 2>/dev/null |
        head -n 1)
    [[ -n "$WINDOW" ]]
}
until_ok 20 find_main || fail "the main window did not appear"
# A window of the program's own other than the main one (a dialog).
visible_named() {
    [[ -n $(xdotool search --all --onlyvisible --pid "$APP_PID" --name "$1" 2>/dev/null) ]]
}
! visible_named '^Tavorin$' || fail "a message box came up at start"

# --- A hash thread on the clipboard, as a browser's copy leaves it --------
xclip -quiet -selection clipboard -t UTF8_STRING -i "$HERE/thread.txt" >/dev/null 2>&1 &
XCLIP_PID=$!
clipboard_ready() { xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q UTF8_STRING; }
until_ok 10 clipboard_ready || fail "xclip did not take the clipboard"

# --- Press 検索 --------------------------------------------------------------
# The search button is at 13,6 (180 x 20) in its strip, whose top left lies at 2,44 in the
# window under the menu bar and the tabs: aim at the button's middle.
click_at $((2 + 13 + 90)) $((44 + 6 + 10))
capture_written() { compgen -G "$HOME_DIR/TEMP/*.TXT" >/dev/null; }
until_ok 10 capture_written || fail "検索 wrote no capture file into TEMP"
sleep 0.5
captures=("$HOME_DIR"/TEMP/*.TXT)
((${#captures[@]} == 1)) || fail "expected one capture, found ${#captures[@]}"
[[ $(basename "${captures[0]}") =~ ^[0-9]{14}\.TXT$ ]] ||
    fail "capture name is not YYYYMMDDHHNNSS.TXT: ${captures[0]}"
iconv -f UTF-8 -t CP932 "$HERE/thread.txt" | sed 's/$/\r/' >"$WORK/capture.expected"
cmp -s "$WORK/capture.expected" "${captures[0]}" ||
    fail "the capture is not the clipboard text in CP932 with CR LF"
shot main.png

# --- The post viewer for the first hit (post 2 and its answer) -----------
# Row 1 of the Winny grid: the header row's middle is at 165, rows are 15 high.
click_at 400 $((165 + 15))
shot posts.png

# --- Export through ファイル(F) > 一覧をファイルへ出力 and the save dialog ------
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
xdotool key --clearmodifiers alt+f
# The open menu is a popup: a second visible window of the program's, untitled.
popup_open() {
    xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qvx "$WINDOW"
}
until_ok 10 popup_open || fail "Alt+F did not open the File menu"
sleep 0.2
xdotool key Down Return  # the menu opens on its first item; FileOut is the second
until_ok 10 visible_named '名前を付けて保存' || fail "the export did not open the save dialog"
DIALOG=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '名前を付けて保存' | head -n 1)
xdotool windowfocus --sync "$DIALOG" 2>/dev/null
sleep 0.3
EXPORT=$WORK/exported  # no extension: the dialog adds ".txt"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$EXPORT"
sleep 0.3
xdotool key Return
until_ok 10 test -f "$EXPORT.txt" || fail "the save dialog wrote no $EXPORT.txt"
until_ok 10 visible_named '^Tavorin$' || fail "no message box after the export"
xdotool key Return
message_gone() { ! visible_named '^Tavorin$'; }
until_ok 10 message_gone || fail "the message box after the export did not close"
iconv -f UTF-8 -t CP932 "$HERE/expected_export.txt" | sed 's/$/\r/' >"$WORK/export.expected"
if ! cmp -s "$WORK/export.expected" "$EXPORT.txt"; then
    diff <(iconv -f CP932 -t UTF-8 "$WORK/export.expected") \
        <(iconv -f CP932 -t UTF-8 "$EXPORT.txt") >&2
    fail "the exported lines differ from the expected ones"
fi

# --- The close box ---------------------------------------------------------
"$CLOSE_HELPER" "$WINDOW" || fail "could not send WM_DELETE_WINDOW"
app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
until_ok 10 app_gone || fail "the window did not close on its close box"
wait "$APP_PID"
status=$?
APP_PID=
((status == 0)) || fail "tavorin exited with status $status"

check_what_closing_wrote "$HOME_DIR"
grep -aq "^DFileName=$HOME_DIR/download.txt"$'\r'"\$" "$HOME_DIR/Tavorin.INI" ||
    fail "the download list setting did not survive the close"
cmp -s "$WORK/download.before" "$HOME_DIR/download.txt" ||
    fail "download.txt changed, though nothing was added"

echo "PASSED: capture, export and close in a real window on $DISPLAY"
