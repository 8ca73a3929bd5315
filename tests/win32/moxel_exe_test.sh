#!/usr/bin/env bash
# moxel_exe_test.sh BUILD SAMPLES openbox|none VERSION: moxel.exe under Wine on a private Xvfb,
# under Openbox or with no window manager (Wine's X11 driver then unmanaged, Managed=N), driven as
# a user drives it: the icon's place and properties, its menu by mnemonics, the About box, the
# chooser with a typed name, a drop from a Qt 5 application, a second instance, Close; then a
# second run killed outright, whose guardian restores; then its command line: --version (the
# project's VERSION) and a usage error, written to its output, or into a box where it has none,
# and a file to start with, named absolutely with an "ä" or relatively; last, on a Wine prefix
# made for the test, as on a first start, the box it warns with takes the keyboard.
#
# Keys go where a user's would, to whatever has the keyboard: before each, the test waits for the
# box meant to be Windows' foreground window and to have the X focus, and fails if it never does.
#
# Under Wine SetSystemCursor does nothing, so moxel.exe runs with MOXEL_ARROW_RECORD: each arrow
# it would give Windows is made with CreateCursor, read back, and written to a record as art.
#
# Needs a Wine prefix in WINEPREFIX with its wineserver running (wineserver -p), so that each
# program does not wait on a server of its own. Prints one line a step; ends 1 at the first
# step that fails, with what was seen.
set -euo pipefail

build=$(cd "$1" && pwd)
samples=$(cd "$2" && pwd)
mode=$3
version=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine.sh"
title=MoxelbrandelV1.10
python=/usr/bin/python3  # Debian's, with its PyQt5

# To the test's own output, even from a check whose output is thrown away.
exec 4>&1
step() { echo "ok - $*" >&4; }
fail() {
    {
        echo "FAIL - $*"
        if [ -s "${record:-}" ]; then
            echo "--- the record's last lines:"
            tail -n 40 "$record"
        fi
        # What Wine and the program said, for a program that ended or stalled unasked.
        if [ -s "${moxel_log:-}" ]; then
            echo "--- what the last moxel.exe wrote ($moxel_log):"
            tail -n 40 "$moxel_log"
        fi
    } >&4
    exit 1
}

[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/drive_c" ] ||
    fail "WINEPREFIX names no Wine prefix: make one (wineboot -i) and start its wineserver (wineserver -p)"
# The server's socket lies where Wine puts it for this prefix, named by the prefix's device and
# inode: in /tmp/.wine-UID, or (Debian's Wine) in the folder the prefix's file "wineserver" names.
read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX")
server_dirs=("/tmp/.wine-$(id -u)")
[ -f "$WINEPREFIX/wineserver" ] && server_dirs+=("${TMPDIR:-/tmp}/$(cat "$WINEPREFIX/wineserver")")
running=
for d in "${server_dirs[@]}"; do
    [ -S "$(printf '%s/server-%x-%x/socket' "$d" "$dev" "$ino")" ] && running=yes
done
[ -n "$running" ] ||
    fail "no wineserver runs for $WINEPREFIX: start it first (WINEPREFIX=$WINEPREFIX wineserver -p)"
export WINEDEBUG=${WINEDEBUG:--all}

outer_display=${DISPLAY:-}
work=$(mktemp -d)
pids=()
x_pids=()
# The Windows programs are killed outright; the X server and its window manager are asked to end
# (killed, Xvfb would leave its socket behind) and killed only if they do not.
cleanup() {
    local p i
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    for p in "${x_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for ((i = 0; i < 100; ++i)); do
        running "${x_pids[@]}" || break
        sleep 0.1
    done
    for p in "${x_pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    ! declare -F reg_put_all_back >/dev/null || reg_put_all_back
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
# What the test's programs keep (Openbox its log, Qt its runtime files) goes into a home of the
# test's own, never into the user's HOME nor loose into the temporary folder.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
    XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state

# How long a step may wait for what it waits for: far beyond what it takes (well under a second
# here), for the most loaded machine; the test's own time limit is longer still.
limit=60
# Waits for COMMAND to succeed.
wait_for() {
    local what=$1 end=$((SECONDS + limit))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < end)) || fail "waited $limit s in vain for $what"
        sleep 0.05
    done
}
# wait_from PID WHAT COMMAND...: waits for COMMAND to succeed, for what the program PID is to show;
# says so at once if the program ends first, with how it ended.
wait_from() {
    local pid=$1 what=$2 end=$((SECONDS + limit)) code=0
    shift 2
    until "$@" >/dev/null 2>&1; do
        if ! running "$pid"; then
            "$@" >/dev/null 2>&1 && return 0
            wait "$pid" 2>/dev/null || code=$?
            fail "the program ended (exit status $code) before $what"
        fi
        ((SECONDS < end)) || fail "waited $limit s in vain for $what"
        sleep 0.05
    done
}
# Whether any of the processes PID... runs (one ended but not yet waited for does not).
running() {
    local p state
    for p; do
        state=$(ps -o stat= -p "$p" 2>/dev/null) && [[ $state != Z* ]] && return 0
    done
    return 1
}
# ended PID WHAT: waits for the program PID, started by this test, to end; its exit status in
# $status.
ended() {
    wait_for "$2 to end" eval "! running $1"
    status=0
    wait "$1" 2>/dev/null || status=$?
}
# Wine programs that end by themselves at once, bounded all the same.
run_wine() { timeout -k 5 "$limit" wine "$@"; }

# The prefix's settings the test changes. What each was is written down in the prefix before the
# first change, so that the end puts it back, and, after a run killed outright (a time limit, a
# machine going down), the next run's start does: a DPI or a double-click time left behind would
# fail every later run.
reg_journal=$WINEPREFIX/moxel-test-settings
# reg_value KEY NAME: the value as reg prints it; nothing when there is none.
reg_value() {
    { run_wine reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' | awk -v name="$2" '$1 == name {print $NF}'
}
# reg_noted KEY NAME TYPE: what KEY's NAME is now written down, unless it is already.
reg_noted() {
    grep -qF -- "$1	$2	" "$reg_journal" 2>/dev/null ||
        printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$(reg_value "$1" "$2")" >>"$reg_journal"
}
# reg_set KEY NAME TYPE VALUE: the setting changed for the test, or removed for an empty VALUE.
reg_set() {
    reg_noted "$1" "$2" "$3"
    if [ -n "$4" ]; then
        run_wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1
    else
        run_wine reg delete "$1" /v "$2" /f >/dev/null 2>&1 || [ -z "$(reg_value "$1" "$2")" ]
    fi
}
# reg_put_back KEY NAME: the setting as it was before the test.
reg_put_back() {
    local key name type before
    while IFS=$'\t' read -r key name type before; do
        [ "$key	$name" = "$1	$2" ] || continue
        [ "$type" = REG_DWORD ] && [ -n "$before" ] && before=$((before))
        reg_set "$key" "$name" "$type" "$before" || true
    done < <(cat "$reg_journal" 2>/dev/null)
}
reg_put_all_back() {
    local key name rest
    [ -f "$reg_journal" ] || return 0
    while IFS=$'\t' read -r key name rest; do reg_put_back "$key" "$name"; done < <(cat "$reg_journal")
    rm -f "$reg_journal"
}

winpath() { printf 'Z:%s' "${1//\//\\}"; }
# What Windows holds of the windows titled so (its console writes CRLF).
texts() { run_wine "$build/window-texts.exe" "$1" 2>/dev/null | tr -d '\r'; }
icon_is() { texts "$title" | grep -qx "window MOXEL $home_x $home_y 32 32 $1"; }
box_open() { texts "$title" | grep -q '^window #32770'; }
box_closed() { ! box_open; }
shown() { xdotool search --onlyvisible --name "^$1\$" | grep -q .; }
not_above() { ! xprop -id "$icon" _NET_WM_STATE | grep -q ABOVE; }
# The box TITLE has the keyboard: it is Windows' foreground window, and the X focus is on its X
# window; not on the running icon, whose title the program's own boxes share (the X window of an
# icon that has ended may have given its id to a box).
focused() { xdotool getwindowfocus 2>/dev/null; }
focused_title() { xdotool getwindowname "$(focused)" 2>/dev/null; }
has_keyboard() {
    texts "$1" | grep -qxF "foreground $2 \"$1\"" && [ "$(focused_title)" = "$1" ] &&
        { [ "$1" != "$title" ] || [ "$(focused)" != "$icon" ]; }
}
# await_keyboard TITLE [CLASS]: waits for the box TITLE (or the window of CLASS) to have the
# keyboard by itself, as a box the user must answer does.
await_keyboard() {
    local end=$((SECONDS + limit))
    until has_keyboard "$1" "${2:-#32770}"; do
        ((SECONDS < end)) ||
            fail "\"$1\" did not get the keyboard in $limit s: Windows' $(texts "$1" | grep '^foreground' || echo 'foreground: none'); the X focus on $(focused || true) \"$(focused_title || true)\""
        sleep 0.05
    done
}

# ---- the X server, its window manager, and Wine told which it has

# start_xvfb [N]: Xvfb on display N (any free one, as it picks, without); its number in
# $work/display once it listens. Fails at once when it ends before it does.
start_xvfb() {
    local xvfb
    rm -f "$work/display"
    exec 3>"$work/display"
    Xvfb ${1:+":$1"} -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    exec 3>&-
    wait_for "Xvfb to name its display or end" eval "test -s '$work/display' || ! running $xvfb"
    if [ -s "$work/display" ]; then
        x_pids+=("$xvfb")
        return 0
    fi
    wait "$xvfb" 2>/dev/null || true
    return 1
}
# With MOXEL_TEST_DISPLAYS=FIRST-LAST (or N), on one of those that another server has not.
if [ -n "${MOXEL_TEST_DISPLAYS:-}" ]; then
    [[ $MOXEL_TEST_DISPLAYS =~ ^([0-9]{1,5})(-([0-9]{1,5}))?$ ]] ||
        fail "MOXEL_TEST_DISPLAYS is \"$MOXEL_TEST_DISPLAYS\", not FIRST-LAST or N"
    first=$((10#${BASH_REMATCH[1]})) last=$((10#${BASH_REMATCH[3]:-${BASH_REMATCH[1]}}))
    ((first <= last)) || fail "MOXEL_TEST_DISPLAYS is \"$MOXEL_TEST_DISPLAYS\", not FIRST-LAST or N"
    count=$((last - first + 1)) started=
    for ((i = 0; i < count; ++i)); do
        start_xvfb $((first + ($$ + i) % count)) && started=yes && break
    done
    [ -n "$started" ] || fail "no display of MOXEL_TEST_DISPLAYS=$MOXEL_TEST_DISPLAYS was free: $(tail -n 3 "$work/xvfb.log")"
else
    start_xvfb || fail "Xvfb ended before it had a display: $(tail -n 3 "$work/xvfb.log")"
fi
export DISPLAY=:$(cat "$work/display")
wait_for "Xvfb on $DISPLAY" xdpyinfo
# Wine's own processes (services, devices, the desktop) start with the first program that needs
# them and live on with the server: started here, with nothing of ours for their output, so that
# none holds a pipe of a test open. The desktop goes on the caller's display if there is one,
# where the prefix's other programs find it (one on our server would end with it); on ours if not.
DISPLAY=${outer_display:-$DISPLAY} run_wine "$build/window-texts.exe" MOXEL </dev/null >/dev/null 2>&1 || true
# What a run killed before its end left changed.
reg_put_all_back
if [ "$mode" = openbox ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    x_pids+=($!)
    wait_for "Openbox to run" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
    managed=Y
else
    managed=N
fi
# Read by each Wine program as it starts; what the prefix had is put back at the end.
driver='HKCU\Software\Wine\X11 Driver'
reg_set "$driver" Managed REG_SZ $managed || fail "Wine's registry could not be set"
step "Xvfb $DISPLAY, window manager: $mode, Managed=$managed"

record=$work/record.txt
export MOXEL_ARROW_RECORD
MOXEL_ARROW_RECORD=$(winpath "$record")

# The blocks of the record, each heading and the art under it, a row a line and its hot spot.
last_arrow() { awk '/^arrow$/ { block = ""; inside = 1; next }
                    inside { block = block $0 "\n"; if ($1 == "hotspot") inside = 0 }
                    END { printf "%s", block }' "$record"; }
last_line() { tail -n 1 "$record"; }
arrow_is() { [ "$(last_arrow)" = "$(cat "$1")" ]; }

# start_moxel N [PROGRAM [ARGUMENTS...]]: runs moxel.exe, or PROGRAM, and waits for its icon; or,
# where it warns first, as it does without its guardian, only for it to run.
run_moxel() {
    local n=$1 program=${2:-$build/moxel.exe}
    shift $(($# < 2 ? $# : 2))
    moxel_log=$work/moxel$n.log
    wine "$program" "$@" >"$moxel_log" 2>&1 &
    moxel=$!
    pids+=("$moxel")
}
start_moxel() {
    run_moxel "$@"
    wait_for_icon
}
wait_for_icon() {
    local end=$((SECONDS + limit))
    until shown "$title" || ((SECONDS >= end)) || ! running "$moxel"; do sleep 0.05; done
    if ! shown "$title"; then
        running "$moxel" || wait_from "$moxel" "its icon was shown" shown "$title"
        # Windows has the window and X does not: Wine's desktop was started by a program with
        # no X display, and no window of this prefix reaches X until that desktop ends.
        texts "$title" | grep -q '^window MOXEL ' &&
            fail "moxel.exe's icon exists, but not on $DISPLAY: Wine's desktop was started without an X display (by wineboot, say); run every Wine program of this prefix with DISPLAY set"
        fail "waited $limit s in vain for the icon to be shown"
    fi
    icon=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
}

# Windows of moxel.exe on the screen: the icon, and a menu while one is open.
shown_windows() { xdotool search --onlyvisible --class '^moxel\.exe$' 2>/dev/null | wc -l; }
menu_open() { [ "$(shown_windows)" -gt "$1" ]; }
# A click of the left button on the icon within the double-click time of the one before is a
# double click, which opens no menu: a click meant as a single one comes once that time has passed.
double_click_ms=$({ run_wine reg query 'HKCU\Control Panel\Mouse' /v DoubleClickSpeed 2>/dev/null || true; } |
    tr -d '\r' | awk '$1 == "DoubleClickSpeed" {print $NF}')
double_click_ms=${double_click_ms:-500}
clicked_at=0
click_icon() {
    local left=0
    if [ "$1" = 1 ]; then
        left=$((clicked_at + double_click_ms - $(date +%s%3N)))
        ((left <= 0)) || sleep "$((left / 1000)).$(printf '%03d' $((left % 1000)))"
    fi
    xdotool mousemove $((icon_x + 16)) $((icon_y + 16)) click "$1"
    [ "$1" != 1 ] || clicked_at=$(date +%s%3N)
}
# Opens the icon's menu with BUTTON (1 a click, 3 the right button) and picks by mnemonic.
pick() {
    local button=$1 key=$2 before
    before=$(shown_windows)
    click_icon "$button"
    wait_for "the menu to open" menu_open "$before"
    xdotool key "$key"
}
wm_state() { xprop -id "$icon" _NET_WM_STATE 2>/dev/null || true; }

# ---- the first run: everything a user does, ended with Close

# The icon's place: 16 pixels in from the work area's left and bottom edges.
read -r work_left work_bottom < <(texts "$title" | awk '$1 == "workarea" {print $2, $5}')
home_x=$((work_left + 16)) home_y=$((work_bottom - 16 - 32))
# Wine measures its screen on the display its desktop opened on, which may be the caller's.
[ "$work_bottom" -le 768 ] ||
    fail "Wine's desktop has a screen taller than this Xvfb's 768 lines: give the caller's display the same 1024x768"
start_moxel 1
read -r icon_x icon_y icon_w icon_h < <(xwininfo -id "$icon" |
    awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
         /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
[ "$icon_w $icon_h" = "32 32" ] || fail "the icon is ${icon_w}x$icon_h, not 32x32"
[ "$icon_x $icon_y" = "$home_x $home_y" ] ||
    fail "the icon is at $icon_x,$icon_y, not at the lower left ($home_x,$home_y) of $(texts "$title" | head -n 1)"
step "the icon: 32x32 at the work area's lower left"

icon_is "toolwindow topmost acceptfiles" ||
    fail "the icon is no topmost tool window taking drops: $(texts "$title")"
if [ "$mode" = openbox ]; then
    state=$(wm_state)
    for s in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_ABOVE; do
        grep -q "$s" <<<"$state" || fail "the icon lacks $s: $state"
    done
    step "out of the task bar and above the others, as the window manager is told"
else
    xwininfo -id "$icon" | grep -q "Override Redirect State: yes" ||
        fail "without a window manager the icon should be a window of Wine's own (override-redirect)"
    step "a window of Wine's own, in no task bar"
fi
# The window's icon is the program's: its top row dark blue, light cyan inside the frame.
read -r -a icon_pixels < <(xprop -id "$icon" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //; s/,//g')
dark_blue=$((0xFF000080)) light_cyan=$((0xFF00FFFF))
[ "${icon_pixels[0]:-} ${icon_pixels[1]:-}" = "32 32" ] && [ "${icon_pixels[2]}" = $dark_blue ] &&
    [ "${icon_pixels[33]}" = $dark_blue ] && [ "${icon_pixels[2 + 2 * 32 + 2]}" = $light_cyan ] ||
    fail "the window's icon is not the program's: ${icon_pixels[*]:0:8}..."
grep -qx initial "$record" || fail "the record has no initial arrow"

pick 1 t
wait_for "TopWindow to take the icon out of the topmost group" icon_is "toolwindow acceptfiles"
[ "$mode" = openbox ] && wait_for "_NET_WM_STATE_ABOVE to go" not_above
pick 3 t
wait_for "TopWindow to put the icon back on top" icon_is "toolwindow topmost acceptfiles"
[ "$mode" = openbox ] && wait_for "_NET_WM_STATE_ABOVE to come back" sh -c "xprop -id $icon _NET_WM_STATE | grep -q ABOVE"
step "TopWindow by its mnemonic, twice: off, and on again"

pick 1 a
wait_for "the About box" box_open
box=$(texts "$title")
about='MoxelbrandelV1.10 - MOXEL version 1.10\nPuts a 32 x 32 monochrome cursor file into the system arrow.\nWritten by the MOXEL developers.'
grep -qxF "  Static \"$about\"" <<<"$box" || fail "the About box says otherwise: $box"
grep -qxF '  Button "OK"' <<<"$box" || fail "the About box has no OK: $box"
grep -q ' icon ' <<<"$box" && fail "the About box shows an icon: $box"
grep -q 'window MOXEL.*acceptfiles' <<<"$box" && fail "the icon takes drops while the About box is open"
await_keyboard "$title"
xdotool key Return
wait_for "Enter to close the About box" box_closed
step "About: its text and its OK, closed with Enter"

pick 1 f
wait_for "the Open dialog" shown OpenCursorFile
chooser=$(texts OpenCursorFile)
grep -qxF '  ComboBox "Cursor Files (*.cur)"' <<<"$chooser" || fail "the chooser's filter is not the cursors': $chooser"
grep -qxF '  Button "Open as &read-only" hidden' <<<"$chooser" || fail "the read-only box shows: $chooser"
await_keyboard OpenCursorFile
xdotool type --delay 2 "$(winpath "$samples/crosshair.cur")"
xdotool key Return
wait_for "the crosshair to become the arrow" arrow_is "$samples/crosshair.txt"
step "File: OpenCursorFile, cursors' filter, a typed Z: name and Enter make the crosshair the arrow"

# A cursor whose name is not of the ANSI code page and whose AND mask holds 0x1A bytes, which a
# file read as text would end at.
fixture="$work/Zeiger-ä.cur"
{
    for ((y = 0; y < 32; ++y)); do
        if ((y % 2)); then printf '%s\n' "OOOOOOOOOOOOOOOO################"
        else printf '%s\n' "###..#.####..#.####..#.####..#.#"; fi
    done
    echo "hotspot 3 4"
} >"$work/fixture.txt"
run_wine "$build/mkcur.exe" "$(winpath "$work/fixture.txt")" "$(winpath "$fixture")" >/dev/null 2>&1 ||
    fail "mkcur could not write the fixture"
od -An -tx1 -v "$fixture" | grep -qw 1a || fail "the fixture holds no 0x1A byte"

drag() {
    "$python" "$here/qt5_drag_source.py" 400 300 "$1" >"$work/drag.log" 2>&1 &
    pids+=($!)
    disown $!  # it ends by itself once the drag is over; the cleanup ends it otherwise
    wait_for "the Qt 5 drag source" grep -qx shown "$work/drag.log"
    wait_for "its window" shown "qt5 drag source"
    xdotool mousemove 440 340 mousedown 1
    local p
    for p in "420 400" "300 500" "150 650" "$((icon_x + 10)) $((icon_y + 10))"; do
        sleep 0.05
        xdotool mousemove $p
    done
    # Over the icon until the target has answered that it takes the drop: released before, the
    # drag is cancelled. Wine answers each position in turn, later on a busy machine.
    for p in 12 14 16; do
        sleep 0.05
        xdotool mousemove $((icon_x + p)) $((icon_y + p))
    done
    wait_for "the icon to answer the drag that it takes it" grep -qx accepted "$work/drag.log"
    xdotool mouseup 1
    wait_for "the drag to end" grep -Eqx 'dropped|refused' "$work/drag.log"
    grep -qx dropped "$work/drag.log" || fail "the icon refused the drop: $(cat "$work/drag.log")"
}
drag "$fixture"
wait_for "the dropped cursor to become the arrow" arrow_is "$work/fixture.txt"
step "a drop from a Qt 5 application, a name with ä and 0x1A bytes, makes its cursor the arrow"

lines_before=$(wc -l <"$record")
wine "$build/moxel.exe" >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
rxists() { texts "$title" | grep -qxF '  Static "Already rxists!"'; }
wait_from "$second" "the second instance's message" rxists
box=$(texts "$title")
# Which icon cannot be told under Wine, where another process's icon cannot be read.
grep -Eq '^  Static "" icon (exclamation|shown)$' <<<"$box" || fail "the second instance's box shows no icon: $box"
await_keyboard "$title"
xdotool key Return
ended "$second" "the second instance, told Return,"
[ "$status" = 0 ] || fail "the second instance ended with $status"
kill -0 "$moxel" 2>/dev/null || fail "the first instance ended with the second"
[ "$(wc -l <"$record")" = "$lines_before" ] || fail "the second instance wrote to the record"
step "a second moxel.exe says \"Already rxists!\" and ends; the first runs on, unchanged"

# ---- a file opened with moxel.exe while it runs: handed to the running one by WM_COPYDATA

# opened N FILE [FOLDER]: moxel.exe FILE started while the first runs, from FOLDER (the samples'
# parent: the first runs elsewhere), to its end; its exit status in $status.
opened() {
    pushd "${3:-$samples/..}" >/dev/null
    LC_ALL=C.UTF-8 wine "$build/moxel.exe" "$2" >"$work/opened$1.log" 2>&1 &
    local pid=$!
    popd >/dev/null
    pids+=("$pid")
    ended "$pid" "moxel.exe $2, handing it over,"
}
says() { texts "$title" | grep -qxF "  Static \"$1\""; }
unsaid() { ! says "$1"; }
# The box saying TEXT, closed with Return; the next may follow at once.
first_box_closes() {
    wait_for "the box saying \"$1\"" says "$1"
    await_keyboard "$title"
    xdotool key Return
    wait_for "the box saying \"$1\" to close" unsaid "$1"
}
opened 1 samples/crosshair.cur
[ "$status" = 0 ] || fail "moxel.exe with a file ended with $status: $(cat "$work/opened1.log")"
wait_for "the file handed over, named from the folder it was opened in, to become the arrow" \
    arrow_is "$samples/crosshair.txt"
[ "$(shown_windows)" = 1 ] || fail "a second icon or window shows: $(shown_windows) windows of moxel.exe"
step "moxel.exe FILE while moxel.exe runs: the first applies it, the new one ends with 0"

opened 2 samples/missing.cur
[ "$status" = 0 ] || fail "moxel.exe with a missing file ended with $status"
first_box_closes "Can not open"
opened 3 samples/hand.txt
first_box_closes "Not cursor file!"
wait_for "the boxes to close" box_closed
arrow_is "$samples/crosshair.txt" || fail "a file refused changed the arrow"
step "a missing file and one not named .CUR, handed over: the first's own boxes, the arrow unchanged"

# While a box of the first's is open, two come: each waits, and is applied in turn once it has
# closed, the last one winning.
opened 4 samples/missing.cur
wait_for "the box for the missing file" says "Can not open"
opened 5 samples/hand.txt
[ "$status" = 0 ] || fail "moxel.exe with a file, handing it over while a box is open, ended with $status"
opened 6 samples/beam.cur
[ "$status" = 0 ] || fail "moxel.exe with a file, handing it over while a box is open, ended with $status"
first_box_closes "Can not open"
first_box_closes "Not cursor file!"
wait_for "the last file handed over to become the arrow" arrow_is "$samples/beam.txt"
step "two files handed over while a box is open: applied in turn once it closes, the last winning"

# A first moxel.exe that never answers (stopped): the new one says so and ends with 1; the first,
# going on, applies nothing of it (it came too late), and what comes next as ever. Windows of a
# stopped program cannot be asked their texts: X is asked, until the first goes on.
kill -STOP "$moxel"
wine "$build/moxel.exe" "$(winpath "$samples/hand.txt")" >"$work/opened7.log" 2>&1 &
silent=$!
pids+=("$silent")
wait_from "$silent" "the new moxel.exe's box, the first not answering" shown WARNING
kill -CONT "$moxel"
texts WARNING | grep -q "did not answer within 10 seconds" || fail "the box says otherwise: $(texts WARNING)"
await_keyboard WARNING
xdotool key Return
ended "$silent" "moxel.exe, its box told Return,"
[ "$status" = 1 ] || fail "moxel.exe handing over to one that does not answer ended with $status"
opened 8 samples/crosshair.cur
wait_for "the next file handed over to become the arrow" arrow_is "$samples/crosshair.txt"
box_closed || fail "the name handed over too late was applied: $(texts "$title")"
step "a first moxel.exe that does not answer: the new one says so (1); the first applies nothing of it"

icon_at() { [ "$(xdotool getwindowgeometry "$icon" | awk '/Position/ {print $2}')" = "$1,$2" ]; }
pick 3 m
xdotool mousemove 300 200
sleep 0.1
xdotool mousemove 310 205
wait_for "the icon to follow the pointer by its middle" icon_at 294 189
xdotool click 1
xdotool mousemove 600 600
sleep 0.2
icon_at 294 189 || fail "the icon did not stay where the click put it down"
# Dragged by the point pressed: back to where it was.
xdotool mousemove 300 195 mousedown 1 mousemove 305 200 mousemove 22 726 mouseup 1
wait_for "the icon to be dragged back" icon_at "$home_x" "$home_y"
step "Move: the icon follows the pointer until a click puts it down; it can be dragged"

# Placed again when the screen or the work area changes (as Windows tells every window): where
# the user put it stays while it lies in the work area; pushed out of it (dragged half below the
# screen here, as a task bar moved over it or a smaller resolution would leave it), it goes back
# to the lower left. Each message is answered before tell-windows returns.
placed_at() { texts "$title" | grep -q "^window MOXEL $1 $2 32 32 "; }
tell() { run_wine "$build/tell-windows.exe" "$@" >/dev/null 2>&1 || fail "a window did not answer the message $1"; }
drag_icon() {
    xdotool mousemove "$1" "$2" mousedown 1 mousemove $(($1 + 5)) $(($2 + 5)) mousemove "$3" "$4" mouseup 1
    wait_for "the icon to be dragged to $(($3 - $1 + $5)),$(($4 - $2 + $6))" placed_at $(($3 - $1 + $5)) $(($4 - $2 + $6))
}
WM_SETTINGCHANGE=0x1A WM_DISPLAYCHANGE=0x7E SPI_SETWORKAREA=0x2F SPI_SETCURSORS=0x57
drag_icon $((home_x + 10)) $((home_y + 10)) 400 300 "$home_x" "$home_y"
tell $WM_DISPLAYCHANGE 0
tell $WM_SETTINGCHANGE $SPI_SETWORKAREA
placed_at 390 290 || fail "the icon left where the user put it, in the work area: $(texts "$title")"
for change in "$WM_SETTINGCHANGE $SPI_SETWORKAREA" "$WM_DISPLAYCHANGE 0"; do
    drag_icon 400 300 500 760 390 290
    tell $WM_SETTINGCHANGE $SPI_SETCURSORS  # another setting: nothing to place
    placed_at 490 750 || fail "the icon moved for a setting that is not the work area: $(texts "$title")"
    tell $change
    wait_for "the icon, half off the work area, to go back to its lower left after $change" placed_at "$home_x" "$home_y"
    drag_icon $((home_x + 10)) $((home_y + 10)) 400 300 "$home_x" "$home_y"
done
drag_icon 400 300 $((home_x + 10)) $((home_y + 10)) 390 290
step "the screen or the work area changed: the icon stays where the user put it in the work area, and comes back to the lower left from outside it"

pick 1 c
ended "$moxel" "moxel.exe, told Close,"
[ "$status" = 0 ] || fail "moxel.exe ended with $status after Close"
[ "$(last_line)" = restore ] || fail "Close did not put the user's cursors back"
sleep 0.3
grep -qx "guardian restore" "$record" && fail "the guardian restored after moxel.exe had restored itself"
step "Close: the user's cursors back, exit 0, the guardian quiet"

# ---- a file handed to a moxel.exe that is ending: asked to close (taskkill) while stopped, the
# file opened then; going on, it ends, and the new one, having waited for it, runs with the file

: >"$record"
start_moxel 10
kill -STOP "$moxel"
run_wine taskkill /IM moxel.exe >/dev/null 2>&1 || fail "taskkill found no moxel.exe"
ending=$moxel
pushd "$samples/.." >/dev/null
run_moxel 11 "" samples/beam.cur
popd >/dev/null
kill -CONT "$ending"
ended "$ending" "moxel.exe, asked by taskkill while stopped,"
[ "$status" = 0 ] || fail "moxel.exe asked to end ended with $status"
wait_for_icon
wait_for "the file handed to the ending moxel.exe to become the new one's arrow" \
    arrow_is "$samples/beam.txt"
grep -qx restore "$record" || fail "the ending moxel.exe did not put the user's cursors back"
# Ended from outside: under load, the menu of a moxel.exe that had waited for another to end
# twice did not open on a click (not understood yet); Close itself is the steps' before and after.
run_wine taskkill /IM moxel.exe >/dev/null 2>&1 || fail "taskkill found no moxel.exe"
ended "$moxel" "the new moxel.exe, asked by taskkill,"
[ "$status" = 0 ] && [ "$(last_line)" = restore ] || fail "the new moxel.exe did not end as it should ($status)"
step "a file handed to a moxel.exe that is ending: the new one waits for it to go, then runs with it"

# ---- three more runs: asked to end from outside (as taskkill asks, with WM_CLOSE) with an arrow
# of its own in place; ended with the session; killed outright, whose guardian restores

: >"$record"
start_moxel 2
drag "$samples/beam.cur"
wait_for "the beam to become the arrow" arrow_is "$samples/beam.txt"
run_wine taskkill /IM moxel.exe >/dev/null 2>&1 || fail "taskkill found no moxel.exe"
ended "$moxel" "moxel.exe, asked by taskkill,"
[ "$status" = 0 ] || fail "moxel.exe ended with $status when asked by taskkill"
[ "$(last_line)" = restore ] || fail "moxel.exe asked to end did not put the user's cursors back"
step "taskkill: the user's cursors back, exit 0"

: >"$record"
start_moxel 3
drag "$samples/arrow.cur"
wait_for "the sample arrow to become the arrow" arrow_is "$samples/arrow.txt"
run_wine wineboot --end-session >/dev/null 2>&1 || fail "wineboot could not end the session"
# The user's cursors come back as the session ends; Windows may end the process at once after it.
ended "$moxel" "moxel.exe, its session ended,"
[ "$(last_line)" = restore ] ||
    fail "the session's end did not put the user's cursors back (the record: $(grep -v '^[.#O~]' "$record" | tr '\n' ' '))"
step "the session's end (WM_ENDSESSION): the user's cursors back"

: >"$record"
start_moxel 4
drag "$samples/hand.cur"
wait_for "the hand to become the arrow" arrow_is "$samples/hand.txt"
kill -9 "$moxel"
ended "$moxel" "moxel.exe, killed,"
wait_for "the guardian to restore" sh -c "[ \"\$(tail -n 1 '$record')\" = 'guardian restore' ]"
step "killed with its arrow in place, moxel.exe's guardian puts the user's cursors back"

# A tree kill (taskkill /F /T, End process tree) ends moxel.exe and every process descended from
# it; the guardian is none of them, and puts the cursors back.
: >"$record"
run_moxel 10 "" "$(winpath "$samples/hand.cur")"
wait_for_icon
wait_for "the hand given to become the arrow" arrow_is "$samples/hand.txt"
run_wine "$build/tree-kill.exe" moxel.exe >"$work/tree-kill.log" 2>&1 || fail "tree-kill found no moxel.exe"
ended "$moxel" "moxel.exe, killed with its process tree,"
grep -q '^ended moxel\.exe ' "$work/tree-kill.log" || fail "the tree kill did not end moxel.exe: $(cat "$work/tree-kill.log")"
grep -qi 'guardian' "$work/tree-kill.log" && fail "the tree kill of moxel.exe reached its guardian: $(cat "$work/tree-kill.log")"
wait_for "the guardian to restore after the tree kill" sh -c "[ \"\$(tail -n 1 '$record')\" = 'guardian restore' ]"
step "killed with its process tree (taskkill /F /T), moxel.exe's guardian lives on and puts the user's cursors back"

# ---- the menu at once, the double click, and the keyboard back where it was: with a
# double-click time longer than any wait of the test, a menu that waited for it to pass would
# not be seen in time. Notepad has the keyboard, as the application the user is in.

mouse_key='HKCU\Control Panel\Mouse'
reg_set "$mouse_key" DoubleClickSpeed REG_SZ $((2 * limit * 1000)) ||
    fail "Wine's double-click time could not be set"
wine notepad >"$work/notepad.log" 2>&1 &
notepad=$!
pids+=("$notepad")
notepad_title="Untitled - Notepad"
# Under Wine 8 the X focus does not follow a foreground window handed back to another program
# (to a managed window it asks no window manager; an unmanaged one was seen to stay unfocused):
# what is checked is Windows' foreground window, the one keys go to on Windows.
notepad_in_front() { texts "$notepad_title" | grep -qxF "foreground Notepad \"$notepad_title\""; }
wait_from "$notepad" "Notepad's window" shown "$notepad_title"
wait_for "Notepad to be Windows' foreground window" notepad_in_front
: >"$record"
start_moxel 11
notepad_in_front || fail "the icon took the foreground as it showed: $(texts "$title" | grep '^foreground')"
menu_closed() { [ "$(shown_windows)" -le "$1" ]; }
before=$(shown_windows)
# The right button opens the menu too, and makes no double click with the left one.
icon_x=$home_x icon_y=$home_y
click_icon 3
wait_for "the right button to open the menu" menu_open "$before"
xdotool key Escape
wait_for "Escape to close the menu" menu_closed "$before"
wait_for "the foreground to go back to Notepad after Escape" notepad_in_front
step "Escape closes the menu, and the keyboard goes back to the application that had it"

click_icon 1
wait_for "a click to open the menu at once, long before the double-click time is over" menu_open "$before"
xdotool click 1
wait_for "the second click, the double click, to close the menu" menu_closed "$before"
wait_for "the foreground to go back to Notepad after the double click" notepad_in_front
icon_is "toolwindow topmost acceptfiles" || fail "the double click changed the icon: $(texts "$title")"
[ "$(shown_windows)" = "$before" ] || fail "a window of moxel.exe opened after the double click"
run_wine taskkill /IM moxel.exe >/dev/null 2>&1 || fail "taskkill found no moxel.exe"
ended "$moxel" "moxel.exe after the double click, asked by taskkill,"
[ "$status" = 0 ] && [ "$(last_line)" = restore ] || fail "moxel.exe did not end as it should after the double click ($status)"
kill "$notepad" 2>/dev/null || true
reg_put_back "$mouse_key" DoubleClickSpeed
step "a click opens the menu at once; a second one within the double-click time closes it, the icon stays an icon, the keyboard goes back"

# ---- without its guardian beside it: the user is told, and MOXEL runs all the same

mkdir "$work/alone"
cp "$build/moxel.exe" "$work/alone/"
: >"$record"
run_moxel 5 "$work/alone/moxel.exe"
warned() { texts WARNING | grep -qxF '  Static "MOXEL could not start its guardian: if MOXEL is killed, the original arrow will not come back by itself."'; }
wait_from "$moxel" "the warning that there is no guardian" warned
texts WARNING | grep -Eq '^  Static "" icon (exclamation|shown)$' || fail "the warning shows no icon: $(texts WARNING)"
await_keyboard WARNING
xdotool key Return
wait_for_icon
pick 1 c
ended "$moxel" "moxel.exe without its guardian, told Close,"
[ "$status" = 0 ] && [ "$(last_line)" = restore ] || fail "moxel.exe without its guardian did not end as it should ($status)"
step "without moxel-guardian.exe: a warning, then MOXEL as ever"

# ---- the command line: what it answers, written where the one who started it sees it, and a
# file to start with

status=0
run_wine "$build/moxel.exe" --version >"$work/version.out" 2>"$work/version.err" || status=$?
[ "$status" = 0 ] && [ "$(tr -d '\r' <"$work/version.out")" = "moxel $version" ] && [ ! -s "$work/version.err" ] ||
    fail "moxel.exe --version ended with $status and wrote: $(cat "$work/version.out" "$work/version.err")"
status=0
run_wine "$build/moxel.exe" --bogus >"$work/usage.out" 2>"$work/usage.err" || status=$?
[ "$status" = 2 ] && [ ! -s "$work/usage.out" ] &&
    [ "$(tr -d '\r' <"$work/usage.err")" = "$(printf 'moxel: unknown option --bogus\nmoxel --help lists the options.')" ] ||
    fail "moxel.exe --bogus ended with $status and wrote: $(cat "$work/usage.out" "$work/usage.err")"
step "--version prints \"moxel $version\" (0); an unknown option is told on its standard error (2)"

# With no output of its own and no console to borrow, the text goes into a box.
wine "$build/moxel.exe" --version >&- 2>&- &
boxed=$!
pids+=("$boxed")
version_boxed() { texts moxel | grep -qxF "  Static \"moxel $version\""; }
wait_from "$boxed" "--version's box" version_boxed
await_keyboard moxel
xdotool key Return
ended "$boxed" "moxel.exe --version, its box told Return,"
[ "$status" = 0 ] || fail "moxel.exe --version, shown in a box, ended with $status"
step "--version with nowhere to write: a box titled moxel says it (0)"

# The name as a UTF-8 terminal hands it over; Windows reads it as UTF-16.
: >"$record"
LC_ALL=C.UTF-8 run_moxel 7 "" "$(winpath "$fixture")"
wait_for_icon
wait_for "the file given to become the arrow" arrow_is "$work/fixture.txt"
pick 1 c
ended "$moxel" "moxel.exe started with a file, told Close,"
[ "$status" = 0 ] && [ "$(last_line)" = restore ] || fail "moxel.exe started with a file did not end as it should ($status)"
step "moxel.exe FILE: the file, named with an ä, is the arrow as the icon shows; Close restores"

: >"$record"
pushd "$samples" >/dev/null
run_moxel 8 "" crosshair.cur
popd >/dev/null
wait_for_icon
wait_for "the file named from the current folder to become the arrow" arrow_is "$samples/crosshair.txt"
run_wine taskkill /IM moxel.exe >/dev/null 2>&1 || fail "taskkill found no moxel.exe"
ended "$moxel" "moxel.exe started with a relative name, asked by taskkill,"
[ "$status" = 0 ] && [ "$(last_line)" = restore ] ||
    fail "moxel.exe started with a relative name did not end as it should ($status)"
step "moxel.exe FILE: a relative name is taken from the folder it was started in"

# ---- the arrow at the size of the user's cursors, and the icon at 192 DPI (under Openbox only:
# once is enough): the prefix's DPI and pointer size are put back at the end

# scaled_art FILE N: the art of FILE (32 x 32) at N x N, N above 32, as Windows is to be given
# it: pixel x of a row is pixel floor(x * 32 / N) of the art's, and so are the rows; the hot spot
# on the first pixel of its own, ceil(h * N / 32).
scaled_art() {
    awk -v n="$2" '$1 == "hotspot" { hx = $2; hy = $3; next }
        { rows[count++] = $0 }
        END {
            for (y = 0; y < n; ++y) {
                line = ""
                for (x = 0; x < n; ++x) line = line substr(rows[int(y * 32 / n)], int(x * 32 / n) + 1, 1)
                print line
            }
            printf "hotspot %d %d\n", int((hx * n + 31) / 32), int((hy * n + 31) / 32)
        }' "$1"
}
read_icon_geometry() {
    read -r icon_x icon_y icon_w icon_h < <(xwininfo -id "$icon" |
        awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
             /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
}
if [ "$mode" = openbox ]; then
    desktop_key='HKCU\Control Panel\Desktop' cursors_key='HKCU\Control Panel\Cursors'
    set_dpi() { reg_set "$desktop_key" LogPixels REG_DWORD "$1" || fail "Wine's DPI could not be set"; }
    set_pointer_size() {
        reg_set "$cursors_key" CursorBaseSize REG_DWORD "$1" || fail "the pointer size could not be set"
    }
    set_pointer_size ""
    set_dpi 192
    : >"$record"
    start_moxel 6 "" "$(winpath "$samples/hand.cur")"
    read_icon_geometry
    [ "$icon_x $icon_y $icon_w $icon_h" = "$((work_left + 32)) $((work_bottom - 32 - 64)) 64 64" ] ||
        fail "at 192 DPI the icon is ${icon_w}x$icon_h at $icon_x,$icon_y, not 64x64 at $((work_left + 32)),$((work_bottom - 32 - 64))"
    scaled_art "$samples/hand.txt" 64 >"$work/hand-64.txt"
    wait_for "the file given to become the arrow at 64 x 64, the size of Windows' cursors at 192 DPI" \
        arrow_is "$work/hand-64.txt"
    pick 1 c
    ended "$moxel" "moxel.exe at 192 DPI, told Close,"
    [ "$status" = 0 ] && [ "$(last_line)" = restore ] || fail "moxel.exe at 192 DPI did not end as it should ($status)"
    step "at 192 DPI: the icon 64x64 at the work area's lower left, the arrow 64x64"

    set_dpi 144
    : >"$record"
    start_moxel 10 "" "$(winpath "$samples/crosshair.cur")"
    read_icon_geometry
    scaled_art "$samples/crosshair.txt" 48 >"$work/crosshair-48.txt"
    wait_for "the file given to become the arrow at 48 x 48, the size of Windows' cursors at 144 DPI" \
        arrow_is "$work/crosshair-48.txt"
    pick 1 c
    ended "$moxel" "moxel.exe at 144 DPI, told Close,"
    [ "$status" = 0 ] && [ "$(last_line)" = restore ] || fail "moxel.exe at 144 DPI did not end as it should ($status)"
    step "at 144 DPI: the arrow 48x48"

    # The pointer size chosen in Windows' settings, and chosen again while MOXEL runs.
    reg_put_back "$desktop_key" LogPixels
    set_pointer_size 64
    : >"$record"
    start_moxel 11 "" "$(winpath "$samples/hand.cur")"
    read_icon_geometry
    wait_for "the file given to become the arrow at the pointer size chosen, 64 x 64" \
        arrow_is "$work/hand-64.txt"
    set_pointer_size 48
    run_wine "$build/tell-windows.exe" 0x1A 0x57 >/dev/null 2>&1 || fail "the settings' change could not be told"
    scaled_art "$samples/hand.txt" 48 >"$work/hand-48.txt"
    wait_for "the arrow to be made again at the pointer size chosen since, 48 x 48" arrow_is "$work/hand-48.txt"
    set_pointer_size 32
    run_wine "$build/tell-windows.exe" 0x1A 0x57 >/dev/null 2>&1 || fail "the settings' change could not be told"
    wait_for "the arrow to be made again at the classic size" arrow_is "$samples/hand.txt"
    pick 1 c
    ended "$moxel" "moxel.exe with a pointer size chosen, told Close,"
    [ "$status" = 0 ] && [ "$(last_line)" = restore ] ||
        fail "moxel.exe with a pointer size chosen did not end as it should ($status)"
    reg_put_back "$cursors_key" CursorBaseSize
    step "the pointer size chosen: the arrow 64x64, then 48x48 and 32x32 as it is chosen again"
fi

# ---- last, on a Wine prefix made now, as on MOXEL's first start for a new user: the box it
# warns with (no guardian beside it) comes up with the keyboard, and Return closes it. The
# prefix's server ends with the step, and every program of the prefix with it.

(
    trap moxel_wine_stop EXIT
    moxel_wine_prefix "$work/fresh-prefix" && moxel_wine_start ||
        fail "no Wine prefix could be made in $work/fresh-prefix"
    run_wine reg add "$driver" /v Managed /d $managed /f >/dev/null 2>&1 || fail "Wine's registry could not be set"
    : >"$record"
    run_moxel 9 "$work/alone/moxel.exe"
    wait_from "$moxel" "the warning that there is no guardian, on a new prefix" warned
    await_keyboard WARNING
    xdotool key Return
    wait_for_icon
    icon_x=$home_x icon_y=$home_y  # at the new prefix's 96 DPI
    pick 1 c
    ended "$moxel" "moxel.exe on a new prefix, told Close,"
    [ "$status" = 0 ] && [ "$(last_line)" = restore ] ||
        fail "moxel.exe on a new prefix did not end as it should ($status)"
    step "on a new Wine prefix: the warning has the keyboard, Return closes it, then MOXEL as ever"
) || exit 1
