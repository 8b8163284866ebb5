#!/usr/bin/env bash
# What a screen reader costs a run: "生成账号" with 100,000 accounts through
# the real window on a private X server, with accessibility off, and with the
# accessibility bus on and a client registered for a screen reader's events
# (bench/screen_reader.py). Rounds alternate the two; the best of each is
# compared. Target: with the client, at most 1.3 times the run without.
# Usage: bench/accessibility.sh BUILD_FOLDER
set -euo pipefail
if [ -z "${ACCOUNTS_PRIVATE_SESSION_BUS:-}" ]; then
    ACCOUNTS_PRIVATE_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
build=${1:-build}
here=$(dirname "$0")
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb

accessibility() {  # on|off
    local enabled=false
    [ "$1" = on ] && enabled=true
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled "variant:boolean:$enabled" >/dev/null
}
run() { "$build/bench/bench_window" generate 100000 | sed -E 's/.*: ([0-9.]+) s,.*/\1/'; }

best_off="" best_on=""
for round in 1 2 3; do
    accessibility off
    off=$(run)
    accessibility on
    /usr/bin/python3 "$here/screen_reader.py" >"$work/reader" 2>/dev/null &
    reader=$!
    pids+=("$reader")
    until grep -q listening "$work/reader"; do sleep 0.05; done
    on=$(run)
    kill "$reader"
    echo "  round $round: $off s without a screen reader, $on s with one"
    best_off=$(awk -v a="$off" -v b="${best_off:-$off}" 'BEGIN {print (a < b ? a : b)}')
    best_on=$(awk -v a="$on" -v b="${best_on:-$on}" 'BEGIN {print (a < b ? a : b)}')
done
ratio=$(awk -v on="$best_on" -v off="$best_off" 'BEGIN {printf "%.2f", on / off}')
verdict=$(awk -v r="$ratio" 'BEGIN {print (r <= 1.3 ? "met" : "MISSED")}')
echo "  best of three: $best_off s without, $best_on s with a screen reader: $ratio times (target at most 1.3) -> $verdict"
