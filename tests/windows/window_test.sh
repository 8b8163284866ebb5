#!/usr/bin/env bash
# Runs the Windows build's window test under wine on a private X server, from
# a copy of the package folder as users unpack it: the Qt libraries, plugins,
# qt.conf and Chinese translations it ships (and Qt's test library beside
# them). The list it must export is the Linux build's.
# Usage: window_test.sh TEST_EXE LINUX_CLI QT_PREFIX PACKAGE_FOLDER
set -uo pipefail
test_program=$1
linux_cli=$2
qt=$3
package=$4
source "$(dirname "$0")/../x_server.sh"
source "$(dirname "$0")/own_prefix.sh"
source "$(dirname "$0")/chinese_locale.sh"
# A Chinese Windows: its own dialogs speak Chinese.
chinese_locale
[ -f "$package/account-generator.exe" ] || fail "no package at $package: make windows makes it"
start_x_server
own_wine_prefix
cp -r "$package" "$work/app"
cp "$test_program" "$qt/bin/Qt6Test.dll" "$work/app/"
LANGUAGE=en "$linux_cli" -s 1000 -n 500 --letters 3 --hanzi 2 --digits 4 --domain 163.com >"$work/expected" ||
    fail "the Linux build made no list"
EXPECTED_LIST=$(winepath -w "$work/expected")
export EXPECTED_LIST
# Screenshots for a reader of the log, beside the package.
screenshots="$(dirname "$package")/screenshots"
mkdir -p "$screenshots"
SCREENSHOTS=$(winepath -w "$screenshots")
export SCREENSHOTS
# The report goes to a file: Qt Test's writes to standard output do not
# reach a pipe under wine. While it runs, the screenshots it asks for (a file
# of that name appears) are taken.
wine "$work/app/$(basename "$test_program")" -o "$(winepath -w "$work/report.txt"),txt" &
tested=$!
while running "$tested"; do
    for request in "$screenshots"/*; do
        [ -f "$request" ] && [[ "$request" != *.png ]] || continue
        scrot -o "$request.png" && echo "# screenshot: $request.png"
        rm -f "$request"
    done
    sleep 0.05
done
wait "$tested"
status=$?
cat "$work/report.txt" 2>/dev/null || echo "no report from the test"
exit "$status"
