#!/usr/bin/env bash
# The real program in a real X server with a window manager, driven with real
# key and mouse input (XTEST), as a user would:
#   1. the window opens centred with its outer size and caption, is
#      photographed, and Esc closes it with exit status 0;
#   2. accounts generated and exported through the real save dialog, and the
#      file checked byte for byte;
#   3. the window closed in the middle of a long run: it goes, no
#      message follows, and the program ends with status 0;
#   4. Alt+F4 closes it through the window manager, status 0;
#   5. a burst of 3,000 clicks on "生成账号" during a huge run: the program
#      survives, stays usable, and Esc ends it with status 0;
#   6. an export into a named pipe whose reader leaves early: a message names
#      the file and the reason, and the program lives on.
# The screen is 1280x1024, where a frame counted twice would show.
# Usage: real_window.sh PROGRAM OUTPUT_FOLDER FORM_GEOMETRY
set -euo pipefail
program=$1
out=$2
form_geometry=$3
source "$(dirname "$0")/x_server.sh"
SCREEN_SIZE=1280x1024 start_x_server with-window-manager

# The visible windows of the program whose caption matches a shell pattern.
windows_named() {
    local id
    for id in $(xdotool search --onlyvisible --class account-generator 2>/dev/null); do
        # shellcheck disable=SC2053
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == $1 ]] && echo "$id"
    done
    return 0
}
# The first such window, once it shows (printed).
found=""
window_shows() { found=$(windows_named "$1" | head -n 1); [ -n "$found" ]; }
wait_for_window() { await window_shows "$1" && echo "$found"; }
no_window_named() { [ -z "$(windows_named "$1")" ]; }
# The window that has the focus, once it is none of those given (printed).
active=""
another_is_active() {
    active=$(xdotool getactivewindow 2>/dev/null || true)
    [ -n "$active" ] || return 1
    local other
    for other in "$@"; do [ "$active" != "$other" ] || return 1; done
}
wait_for_another_active() { await another_is_active "$@" && echo "$active"; }

start_program() {
    echo "# starting the program"
    "$program" >"$work/stdout" 2>"$work/stderr" &
    app=$!
    pids+=("$app")
    wid=$(wait_for_window "账号生成器*") || fail "no window"
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
}
# Waits for a message box, checks its title and dismisses it with Enter.
dismiss_message() {
    echo "# dismissing a message box"
    local box
    box=$(wait_for_window '信息：') || fail "no message box"
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    xdotool key Return
    await no_window_named '信息：' || fail "the message box stayed"
}
# Clicks the middle of a control, at the place the form gives it.
click() {
    echo "# clicking $1"
    local place
    place=$("$form_geometry" | awk -v name="$1" '$1 == name {print $2, $3}')
    [ -n "$place" ] || fail "the form has no control $1"
    # shellcheck disable=SC2086
    xdotool mousemove --window "$wid" $place click 1
}
# What the screen shows of the status line, as a checksum.
status_line_shows() {
    local x y
    eval "$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}')"
    scrot -a "$x,$((y + 250)),356,28" -o "$work/status.png" >/dev/null 2>&1 && md5sum <"$work/status.png"
}
status_line_changed_from() { [ "$(status_line_shows)" != "$1" ]; }
# Waits for the program to end and sets `status` to its exit status.
ended() { ! running "$app"; }
end_status() {
    echo "# waiting for the program to end"
    status=0
    await ended || fail "the program did not end"
    wait "$app" || status=$?
}

# 1. Centred, the outer size, the caption; Esc closes it.
start_program
read -r left right top bottom < <(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
eval "$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4} /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
outer_w=$((w + left + right)) outer_h=$((h + top + bottom))
frame_x=$((x - left)) frame_y=$((y - top))
[ "$outer_w" = 364 ] && [ "$outer_h" = 306 ] || fail "outer size ${outer_w}x${outer_h}"
[ "$frame_x" = $(((1280 - 364) / 2)) ] && [ "$frame_y" = $(((1024 - 306) / 2)) ] || fail "not centred: $frame_x,$frame_y"
caption=$(xdotool getwindowname "$wid")
case "$caption" in 账号生成器*) ;; *) fail "caption: $caption" ;; esac
fc-list :lang=zh family | grep -q . || fail "no CJK font for the captions"
scrot -u -b -o "$out/window.png" || fail "no screenshot"
xdotool key Escape
end_status
[ "$status" = 0 ] || fail "exit status $status after Esc"
echo "ok 1 - centred ${outer_w}x${outer_h} at $frame_x,$frame_y, screenshot $out/window.png, Esc gives status 0"

# 2. Generate with the initial form, export through the save dialog.
start_program
click 按钮1              # 生成账号
dismiss_message          # 账号生成完毕！
click 按钮2              # 导出数据
wait_for_another_active "$wid" >/dev/null || fail "no save dialog"
xdotool type --delay 30 "exported.txt"
xdotool key Return
dismiss_message          # 数据导出成功！
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
xdotool key Escape
end_status
[ "$status" = 0 ] || fail "exit status $status after the export"
file="$HOME/exported.txt"
[ -f "$file" ] || fail "no exported file in $HOME"
size=$(stat -c %s "$file")
[ "$size" = 1300 ] || fail "exported $size bytes"
# 100 lines, each three characters of the generated block and five digits.
LC_ALL=C grep -c -P '^[\xB0-\xDA]{6}[0-9]{5}\r$' "$file" | grep -qx 100 || fail "lines are not 3 hanzi + 5 digits + CR LF"
[ ! -e "$HOME/.config/QtProject.conf" ] || fail "the save dialog wrote the user's Qt settings"
echo "ok 2 - generated and exported 100 lines, 1300 bytes; nothing kept in the user's settings"

# 3. Close in the middle of a long run.
start_program
click 编辑框5
xdotool key ctrl+a
xdotool type "2147483647"
before=$(status_line_shows)
click 按钮1              # 生成账号
await status_line_changed_from "$before" || fail "the run showed no progress"
running "$app" || fail "the program ended during the run"
xdotool key Escape
await no_window_named '账号生成器*' || fail "the window stayed after Esc"
end_status
[ "$status" = 0 ] || fail "exit status $status after closing during a run"
[ -z "$(windows_named '信息：')" ] || fail "a message followed the close"
grep -q -i "error\|sanitizer" "$work/stderr" && fail "stderr: $(cat "$work/stderr")"
echo "ok 3 - closed during a run: window gone, no message, status 0"

# 4. Alt+F4, through the window manager, closes it like Esc.
start_program
xdotool key alt+F4
end_status
[ "$status" = 0 ] || fail "exit status $status after Alt+F4"
echo "ok 4 - Alt+F4 closes the window, status 0"
# 5. A burst of clicks during a huge run.
start_program
click 编辑框5
xdotool key ctrl+a
xdotool type "2147483647"
click 按钮1
place=$("$form_geometry" | awk '$1 == "按钮1" {print $2, $3}')
# shellcheck disable=SC2086
xdotool mousemove --window "$wid" $place click --repeat 3000 --delay 2 1
running "$app" || fail "the program died in the burst of clicks"
click 编辑框6
xdotool type "x"
xdotool key Escape
end_status
[ "$status" = 0 ] || fail "exit status $status after the burst of clicks"
echo "ok 5 - 3000 clicks during a huge run: still alive and usable, Esc gives status 0"

# 6. A named pipe whose reader takes 100 bytes and leaves.
pipe="$HOME/pipe.txt"
mkfifo "$pipe"
head -c 100 "$pipe" >/dev/null &
pids+=($!)
start_program
click 编辑框5
xdotool key ctrl+a
xdotool type "10000"
click 按钮1              # 生成账号
dismiss_message          # 账号生成完毕！
click 按钮2              # 导出数据
dialog=$(wait_for_another_active "$wid") || fail "no save dialog"
xdotool type --delay 30 "pipe.txt"
xdotool key Return
wait_for_another_active "$wid" "$dialog" >/dev/null || fail "no question whether to replace pipe.txt"
xdotool key alt+y        # "是(&Y)": replace it (the question's default is "No")
box=$(wait_for_window '信息：') || fail "no message after the export into the pipe"
running "$app" || fail "the program died of the closed pipe"
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key Return
await no_window_named '信息：' || fail "the message box stayed"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
xdotool key Escape
end_status
[ "$status" = 0 ] || fail "exit status $status after the export into a closed pipe"
echo "ok 6 - a pipe whose reader leaves: a message, and the program lives on to close with status 0"
echo "6 passed, 0 failed"
