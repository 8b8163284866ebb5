# Shared by the test scripts: check NAME COMMAND... runs the command and
# prints "ok - NAME" when it succeeds, "not ok - NAME" when not, counting
# both in $passed and $failed; a script ends with its verdict from those.
passed=0 failed=0
check() {
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); echo "ok - $name"; else failed=$((failed + 1)); echo "not ok - $name"; fi
}
