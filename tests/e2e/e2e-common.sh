# What the real-window scripts share, sourced at their top (HERE set):
# skip, fail, until_ok and the cleanup of the programs they start. A script
# sets WORK once it has made its work directory, LOG_NAME to name its
# program's log lines, and may define before_display_ends to stop what
# belongs to its X server (Wine's server) before that server goes.

XVFB_PID=
XCLIP_PID=
APP_PID=
KEEP_WORK=0
WORK=
LOG_NAME=tavorin

skip() {
    echo "SKIPPED: $*"
    exit 77
}

cleanup() {
    for pid in "$APP_PID" "$XCLIP_PID"; do
        [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    if declare -F before_display_ends >/dev/null; then before_display_ends; fi
    [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    [[ -n "$WORK" ]] || return 0
    if ((KEEP_WORK)); then
        echo "work directory kept: $WORK"
    else
        rm -rf "$WORK"
    fi
}
trap cleanup EXIT

# Says why, keeps the work directory with a picture of the screen and the
# program's log, and ends the test as failed.
fail() {
    echo "FAILED: $*" >&2
    KEEP_WORK=1
    if [[ -n "${DISPLAY:-}" && -n "$WORK" ]] && command -v import >/dev/null; then
        import -display "$DISPLAY" -window root "$WORK/failure.png" 2>/dev/null &&
            echo "screen at the failure: $WORK/failure.png" >&2
    fi
    [[ -n "$WORK" && -s "$WORK/tavorin.log" ]] && sed "s/^/$LOG_NAME: /" "$WORK/tavorin.log" >&2
    exit 1
}

# until SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds.
until_ok() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# check_what_closing_wrote HOME: the histories and exactly the 24 settings
# keys a closed window leaves in HOME.
check_what_closing_wrote() {
    local home=$1 history expected_keys written_keys
    for history in Search.TXT Toami1.TXT Toami2.TXT; do
        [[ -f "$home/$history" ]] || fail "closing did not write $history"
    done
    expected_keys="Click/DClick Click/RClick Color/Irowake Color/NetuZoWord Main/DFileName
    Main/ResName Trip/FTrip0 Trip/FTrip1 Trip/FTrip2 Trip/FTrip3 Trip/FTrip4 Trip/FTrip5
    Trip/FTrip6 Trip/FTrip7 Trip/FTrip8 Trip/FTrip9 Window/GridWidth0 Window/GridWidth1
    Window/GridWidth2 Window/GridWidth3 Window/GridWidth4 Window/GridWidth5 Window/ResHeight
    Window/WindowState"
    written_keys=$(LC_ALL=C awk -F= '
        { sub(/\r$/, "") }
        /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
        /=/ { print section "/" $1 }' "$home/Tavorin.INI" | LC_ALL=C sort | tr '\n' ' ')
    [[ "$written_keys" == "$(echo $expected_keys) " ]] ||
        fail "Tavorin.INI does not hold the 24 settings keys: $written_keys"
}
