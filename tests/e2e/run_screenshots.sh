#!/usr/bin/env bash
# The pictures the README shows of the window's everyday helps, taken from the
# real program in its own Xvfb server and driven with xdotool and xclip: the
# open dialog in Japanese (Ctrl+O), the row menu (a right click on a row), a
# grid sorted by a click on its header, and the tip of a row's post number
# with the rows of two threads in the grid.
#
#   run_screenshots.sh TAVORIN
#
# Always checks that each picture could be taken: a PNG of the window's size,
# each different from the others. TAVORIN_WRITE_SCREENSHOTS=DIR also writes
# them into DIR (docs/screenshots to renew the README's). Exit 0 when every
# picture was taken, 1 on a failure (the work directory is kept and named),
# 77 when no X server can be started here.
set -uo pipefail

TAVORIN=${1:?usage: run_screenshots.sh TAVORIN}
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=${TAVORIN_WRITE_SCREENSHOTS:-}
export LC_ALL=C.UTF-8
# shellcheck source=e2e-common.sh
source "$HERE/e2e-common.sh"

for tool in Xvfb xdotool xclip import identify; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (tools/deps.sh installs it); no pictures here"
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavorin-shots.XXXXXX")
HOME_DIR=$WORK/home
SHOTS=$WORK/shots

# --- An X server of our own on one of the displays :91 to :93 --------------
for n in 91 92 93; do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    server_up() { [[ -e /tmp/.X11-unix/X$n ]] || ! kill -0 "$XVFB_PID" 2>/dev/null; }
    until_ok 10 server_up
    if kill -0 "$XVFB_PID" 2>/dev/null && [[ -e /tmp/.X11-unix/X$n ]]; then
        export DISPLAY=":$n"
        break
    fi
    XVFB_PID=
done
[[ -n "${DISPLAY:-}" && -n "$XVFB_PID" ]] ||
    skip "no X server could be started on :91 to :93${XVFB_PID:+}"

# --- A home with a download list, and thread files to open -----------------
mkdir -p "$HOME_DIR" "$WORK/user/スレッド保存" "$SHOTS"
printf 'dummy_existing_line\r\n' >"$HOME_DIR/download.txt"
printf '[Main]\r\nDFileName=%s\r\n' "$HOME_DIR/download.txt" >"$HOME_DIR/Tavorin.INI"
cp "$HERE/shots-thread1.txt" "$WORK/user/アニメ ハッシュスレ Part12.txt"
cp "$HERE/shots-thread2.txt" "$WORK/user/漫画 ハッシュスレ Part3.txt"
cp "$HERE/thread.txt" "$WORK/user/スレッド保存/過去ログ.dat"

(
    cd "$WORK" &&
        exec env -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY -u QT_STYLE_OVERRIDE -u LANGUAGE -u LC_ALL \
            QT_QPA_PLATFORM=xcb LANG=ja_JP.UTF-8 HOME="$WORK/user" \
            XDG_CONFIG_HOME="$WORK/user/config" XDG_DATA_HOME="$WORK/user/data" \
            XDG_CACHE_HOME="$WORK/user/cache" "$TAVORIN" --home "$HOME_DIR"
) >"$WORK/tavorin.log" 2>&1 &
APP_PID=$!

find_main() {
    WINDOW=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name 'ver4\.00$' 2>/dev/null |
        head -n 1)
    [[ -n "$WINDOW" ]]
}
until_ok 20 find_main || fail "the main window did not appear"
sleep 0.5

click_at() { xdotool mousemove --window "$WINDOW" "$1" "$2" click "${3:-1}"; }

# The picture of a window's rectangle of the screen, so that a menu or a tip
# over it is in it too; its size is noted to be checked.
shot() {
    local name=$1 window=$2 x y w h WINDOW X Y WIDTH HEIGHT SCREEN
    sleep 0.6  # the last paint reaches the server
    eval "$(xdotool getwindowgeometry --shell "$window")"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$SHOTS/$name" ||
        fail "no picture $name"
    echo "$name ${w}x${h}" >>"$WORK/sizes"
}

search_with() {
    [[ -n "$XCLIP_PID" ]] && kill "$XCLIP_PID" 2>/dev/null && wait "$XCLIP_PID" 2>/dev/null
    xclip -quiet -selection clipboard -t UTF8_STRING -i "$1" >/dev/null 2>&1 &
    XCLIP_PID=$!
    clipboard_ready() { xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q UTF8_STRING; }
    until_ok 10 clipboard_ready || fail "xclip did not take the clipboard"
    local before
    before=$(find "$HOME_DIR/TEMP" -name '*.TXT' | wc -l)
    # 検索, at 13,6 (180 x 20) in its strip under the menu bar and the tabs.
    click_at $((2 + 13 + 90)) $((44 + 6 + 10))
    more_captures() { (($(find "$HOME_DIR/TEMP" -name '*.TXT' | wc -l) > before)); }
    until_ok 10 more_captures || fail "検索 wrote no capture"
    sleep 1.1  # the next capture gets a name of its own second
}

# A visible window of the program's with that title (compared here: xdotool's
# own match of a Japanese title depends on the locale's regular expressions).
visible_named() {
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == "$1" ]] && echo "$w" && return
    done
}

# --- 1: the open dialog, in Japanese ----------------------------------------
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
xdotool key --clearmodifiers ctrl+o
dialog_open() { [[ -n $(visible_named 'スレッドファイルを開く') ]]; }
until_ok 10 dialog_open || fail "Ctrl+O did not open the thread file dialog"
DIALOG=$(visible_named 'スレッドファイルを開く')
sleep 0.5
shot file-dialog.png "$DIALOG"
xdotool windowfocus --sync "$DIALOG" 2>/dev/null
xdotool key Escape
dialog_gone() { [[ -z $(visible_named 'スレッドファイルを開く') ]]; }
until_ok 10 dialog_gone || fail "Esc did not close the dialog"

# --- Two threads in the grid -------------------------------------------------
search_with "$HERE/shots-thread1.txt"
search_with "$HERE/shots-thread2.txt"

# --- 6: the tip of a row's post number ---------------------------------------
# Rows are 15 high under the header row, whose middle is at 165; the post
# number is the first column.
xdotool mousemove --window "$WINDOW" 18 $((165 + 15 * 2))
sleep 0.3
xdotool mousemove --window "$WINDOW" 20 $((165 + 15 * 2))
sleep 1.5  # Qt shows a tip once the mouse has rested
tip_shown() { [[ $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -cvx "$WINDOW") -ge 1 ]]; }
until_ok 5 tip_shown || fail "no tip over the post number"
shot capture-tip.png "$WINDOW"
xdotool mousemove --window "$WINDOW" 600 500
sleep 0.5

# --- 2: the row menu ----------------------------------------------------------
click_at 400 $((165 + 15 * 3)) 3
menu_open() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qvx "$WINDOW"; }
until_ok 10 menu_open || fail "a right click on a row opened no menu"
shot row-menu.png "$WINDOW"
xdotool key Escape
sleep 0.3

# --- 3: sorted by a click on the header of ファイル名 (twice: descending) ----
click_at 250 165
sleep 0.3
click_at 250 165
shot header-sort.png "$WINDOW"

# --- The pictures: PNGs of their window's size, all different ---------------
names=(file-dialog.png row-menu.png capture-tip.png header-sort.png)
while read -r name size; do
    got=$(identify -format '%m %wx%h' "$SHOTS/$name" 2>/dev/null) || fail "$name is no picture"
    [[ "$got" == "PNG $size" ]] || fail "$name is $got, not a PNG of its window's $size"
done <"$WORK/sizes"
(($(md5sum "${names[@]/#/$SHOTS/}" | cut -d' ' -f1 | sort -u | wc -l) == ${#names[@]})) ||
    fail "two of the pictures are the same"
if [[ -n "$OUT" ]]; then
    mkdir -p "$OUT" && cp "${names[@]/#/$SHOTS/}" "$OUT/" || fail "could not write into $OUT"
    echo "written into $OUT: ${names[*]}"
fi
echo "PASSED: ${#names[@]} pictures of the real window on $DISPLAY"
