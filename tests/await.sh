# Waiting for an event in the script tests, never for a fixed time. Source it.

# await COMMAND...: until the command succeeds; false after ten minutes, a
# ceiling far beyond what any machine takes, however busy. Only a fault
# waits that long.
await() {
    local deadline=$((SECONDS + 600))
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "# gave up after ten minutes waiting for: $*" >&2
            return 1
        fi
        sleep 0.02
    done
}
# running PID: the process has not ended.
running() { kill -0 "$1" 2>/dev/null; }
