# Shared by the scripts that start real windows: a private Xvfb (and, when
# asked, a window manager), a scratch folder, cleanup of both, and waiting for
# events. Source it, then call start_x_server [with-window-manager];
# SCREEN_SIZE sets the screen (1280x800 unless told).
# Commands in before_cleanup run first at the end (each one a string).
work=$(mktemp -d)
pids=()
before_cleanup=()
cleanup() {
    for command in "${before_cleanup[@]}"; do eval "$command" || true; done
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/await.sh"
# The server has said which display it took, or has ended.
display_known() { [ -s "$work/display" ] || ! running "$1"; }
# The window manager has announced itself.
wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# A probe window, shown for half a minute: whether the window manager took it
# up meanwhile.
wm_manages_a_probe() {
    xmessage -title wm-probe -timeout 30 probe >/dev/null 2>&1 &
    local probe=$! id=""
    while running "$probe"; do
        id=$(xdotool search --name '^wm-probe$' 2>/dev/null | head -n 1)
        if [ -n "$id" ] && xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qiw "$(printf '0x%x' "$id")"; then
            kill "$probe" 2>/dev/null
            wait "$probe" 2>/dev/null
            return 0
        fi
        sleep 0.05
    done
    wait "$probe" 2>/dev/null
    return 1
}

start_x_server() {
    # The server picks a free display itself and says which.
    Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE:-1280x800}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    local server=$!
    pids+=("$server")
    await display_known "$server"
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(cat "$work/display")"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM
    echo "# X server at $DISPLAY"
    if [ "${1:-}" = with-window-manager ]; then
        openbox >"$work/openbox.log" 2>&1 &
        pids+=($!)
        await wm_announced || fail "openbox did not start: $(cat "$work/openbox.log")"
        # openbox announces itself a moment before it manages windows: a
        # probe window shows when it does. A window mapped in that moment
        # may stay unmanaged, so a probe that is not taken up is shown anew.
        await wm_manages_a_probe || fail "openbox does not manage windows: $(cat "$work/openbox.log")"
        echo "# openbox manages windows"
    fi
}
