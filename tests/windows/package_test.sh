#!/usr/bin/env bash
# The Windows packages as users get them, under wine: the zip holds the
# package folder; the installer, run silently, puts the same files into
# Program Files with a Start-menu entry and an entry among the installed
# programs; the installed tool speaks Chinese and writes the Linux build's
# bytes; the window starts from the installed folder; the uninstaller takes
# away what was installed and nothing of the user's.
# Usage: package_test.sh PACKAGE_FOLDER LINUX_CLI
set -uo pipefail
package=$1
linux_cli=$2
source "$(dirname "$0")/../x_server.sh"
source "$(dirname "$0")/own_prefix.sh"
[ -f "$package.zip" ] && [ -f "$package-setup.exe" ] || fail "no packages beside $package: make windows makes them"
source "$(dirname "$0")/../checks.sh"
source "$(dirname "$0")/chinese_locale.sh"
chinese_locale
listing() { (cd "$1" && find . -type f | sort); }

# Installed as users install it, into a prefix of its own.
start_x_server
own_wine_prefix

# --- The zip.
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$package.zip")
check "the zip holds the package folder, file for file" \
    diff <(listing "$work/unzipped/$(basename "$package")") <(listing "$package")

# --- The installer, silently, into a folder with Chinese in its name.
target='C:\Program Files\账号生成器'
target_unix=$(winepath -u "$target")
wine "$package-setup.exe" /S
check "the installer ends with status 0" test $? = 0
check "the installed files are the package's" diff <(listing "$target_unix" | grep -v '^./uninstall.exe$') \
    <(listing "$package")
start_menu=$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\账号生成器')
check "the Start menu has 账号生成器 and its uninstaller" \
    test -f "$start_menu/账号生成器.lnk" -a -f "$start_menu/卸载账号生成器.lnk"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\AccountGenerator' /v DisplayName \
    >"$work/registered" 2>/dev/null
check "the program is listed among the installed programs" grep -q 'DisplayName' "$work/registered"

# --- The installed programs.
LANGUAGE=en "$linux_cli" -s 42 -n 2000 --domain 163.com >"$work/expected"
wine "$target_unix/account-generator-cli.exe" -s 42 -n 2000 --domain 163.com >"$work/out" 2>/dev/null
check "the installed tool writes the Linux build's bytes" cmp -s "$work/out" "$work/expected"
wine "$target_unix/account-generator-cli.exe" -n 5 -o 'C:\no\such\folder\x.txt' >/dev/null 2>"$work/err"
check "the installed tool speaks Chinese" bash -c "iconv -f GBK -t UTF-8 '$work/err' | grep -q '系统找不到指定的文件'"

wine "$target_unix/account-generator.exe" >"$work/window.log" 2>&1 &
window=$!
shown() { xdotool search --name '^账号生成器  作者：开发组$' >/dev/null 2>&1 || ! running "$window"; }
await shown
check "the installed window opens, titled as on Linux" xdotool search --name '^账号生成器  作者：开发组$'
kill "$window" 2>/dev/null
wait "$window" 2>/dev/null

# --- The uninstaller keeps the user's own file.
printf 'mine\r\n' >"$target_unix/我的账号.txt"
wine "$target_unix/uninstall.exe" /S
# The uninstaller goes on from a copy of itself; the entry among the installed
# programs is the last thing it takes away.
listed() { wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\AccountGenerator' >/dev/null 2>&1; }
await eval '! listed'
check "the program is no longer listed" eval '! listed'
check "the uninstaller removes what was installed and keeps the user's list" \
    test "$(listing "$target_unix")" = "./我的账号.txt"
check "the Start-menu entries are gone" test ! -e "$start_menu"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
