#!/usr/bin/env bash
# The Windows packages as users get them, under wine: the zip holds the
# package folder; the installer, run silently, puts the same files into
# Program Files with a Start-menu entry and an entry among the installed
# programs; the installed tool speaks Chinese and writes the Linux build's
# bytes; the window starts from the installed folder; the uninstaller takes
# away what was installed and nothing of the user's.
# The installer's pages are read as a user reads them, and photographed into
# the folder beside the package (screenshots/), which the log names.
# Usage: package_test.sh PACKAGE_FOLDER LINUX_CLI WINDOW_TEXTS (a Windows
# program that prints what a window shows)
set -uo pipefail
package=$1
linux_cli=$2
window_texts=$3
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

# --- Both programs tell Windows, in their manifest, that they take long
# paths, draw for each monitor's scale and were made for Windows 10 and 11.
for program in account-generator.exe account-generator-cli.exe; do
    check "$program carries the manifest" bash -c "grep -qa '<longPathAware' '$package/$program' &&
        grep -qa 'PerMonitorV2' '$package/$program' && grep -qa '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' '$package/$program'"
done

# --- What users read: in UTF-8 with a byte-order mark, so that Notepad
# before Windows 10 1903 and the installer's licence page do not take it for
# GBK; the licence in Chinese to read and in English as it binds.
for file in README.txt LICENSE.txt; do
    check "$file starts with UTF-8's byte-order mark" test "$(head -c 3 "$package/$file" | od -An -tx1 | tr -d ' ')" = efbbbf
done
check "the licence is in Chinese, then in English" \
    bash -c "grep -q 'MIT 许可证（中文译文' '$package/LICENSE.txt' && grep -q 'Permission is hereby granted' '$package/LICENSE.txt'"

# --- The installer's pages as a user meets them: Chinese written as Chinese
# is, without spaces around the name; the licence in Chinese. Cancelled on
# the licence page.
screenshots="$(dirname "$package")/screenshots"
mkdir -p "$screenshots"
version=$(basename "$package" | sed -E 's/^account-generator-(.*)-win64$/\1/')
title="账号生成器 $version 安装"
page() { wine "$window_texts" "$title" 2>/dev/null; }
page_shows() { grep -qF -- "$1" <<<"$(page)"; }
photograph() { scrot -o "$screenshots/$1.png" 2>/dev/null && echo "# screenshot: $screenshots/$1.png"; }
wine "$package-setup.exe" >/dev/null 2>&1 &
installer=$!
await page_shows "欢迎使用账号生成器 $version 安装程序"
welcome=$(page)
photograph installer-welcome
press() { wine "$window_texts" "$title" "$1" >/dev/null 2>&1; }
press "下一步"
await page_shows "MIT 许可证（中文译文"
licence=$(page)
photograph installer-licence
press "取消"
await page_shows "确定要退出账号生成器 $version 安装程序吗？"
photograph installer-cancel
press "是"  # yes, leave
await eval '! running $installer'
check "the welcome page: Chinese without spaces around the name" \
    bash -c "grep -qF '此程序将引导你完成账号生成器 $version 的安装。' <<<\"\$1\" && ! LC_ALL=C.UTF-8 grep -qP '[^\x00-\x7F] 账号生成器| 。' <<<\"\$1\"" _ "$welcome"
check "the licence page: the licence in Chinese, the texts without stray spaces" \
    bash -c "grep -qF '在安装账号生成器 $version 之前，请阅读许可证条款。' <<<\"\$1\" &&
        grep -qF 'Permission is hereby granted' <<<\"\$1\" && ! LC_ALL=C.UTF-8 grep -qP '[^\x00-\x7F] 账号生成器| 。' <<<\"\$1\"" _ "$licence"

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
# Its size there, in KiB: what the folder holds.
size=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\AccountGenerator' /v EstimatedSize \
    2>/dev/null | tr -d '\r' | sed -nE 's/^ *EstimatedSize +REG_DWORD +(0x[0-9a-fA-F]+)$/\1/p')
[ -n "$size" ] && size=$((size))
folder_size=$(du -sk "$target_unix" | cut -f1)
check "the installed programs show its size (${size:-none} KiB for a folder of $folder_size KiB)" \
    bash -c "[ -n '$size' ] && [ '$size' -gt $((folder_size * 8 / 10)) ] && [ '$size' -lt $((folder_size * 12 / 10)) ]"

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
