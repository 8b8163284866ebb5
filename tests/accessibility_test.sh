#!/usr/bin/env bash
# The window as a screen reader meets it, through the real accessibility
# stack: a private X server and D-Bus session, the AT-SPI bus with
# accessibility turned on, and
#   1. in a test process, the status line's announcements during a run
#      (accessibility_test);
#   2. the real program, read and driven by a real AT-SPI client
#      (accessibility_client.py, with Debian's pyatspi).
# Usage: accessibility_test.sh PROGRAM IN_PROCESS_TEST
set -euo pipefail
# Everything runs on a session bus of its own, gone when the script ends.
if [ -z "${ACCOUNTS_PRIVATE_SESSION_BUS:-}" ]; then
    ACCOUNTS_PRIVATE_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
program=$1
in_process=$2
here=$(dirname "$0")
source "$here/x_server.sh"
start_x_server
# Accessibility on, as a screen reader turns it on when it starts.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null

"$in_process" || fail "the status line's announcements"

"$program" >"$work/stdout" 2>"$work/stderr" &
app=$!
pids+=("$app")
/usr/bin/python3 "$here/accessibility_client.py" "$app" || fail "the program through AT-SPI: $(cat "$work/stderr")"
