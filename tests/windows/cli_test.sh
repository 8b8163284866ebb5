#!/usr/bin/env bash
# account-generator-cli.exe under wine, against the Linux build of the same
# sources: every list the same bytes, every refusal the same status; its
# write failures with Windows' reasons, in Chinese for a Chinese Windows,
# the old file kept and nothing left behind; Ctrl+C and a kill mid-write.
# Usage: cli_test.sh WINDOWS_CLI LINUX_CLI
set -uo pipefail
windows_cli=$1
linux_cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../await.sh"
source "$(dirname "$0")/../checks.sh"
source "$(dirname "$0")/chinese_locale.sh"
chinese_locale
# A wine program reading a pipe that stays open until the script ends keeps
# one wine server up, started here without the runs' limits, so that each
# run's limits are its own.
tail --pid=$$ -f /dev/null | wine cmd >/dev/null 2>&1 &
windows() { wine "$windows_cli" "$@"; }
linux() { LANGUAGE=en "$linux_cli" "$@"; }
said() { iconv -f GBK -t UTF-8 "$work/err"; }
only() { [ "$(ls -A "$1")" = "$2" ]; }

# --- The same lists, byte for byte, to standard output and to a file.
set -f  # the patterns' brackets are not file names
while read -r arguments; do
    # shellcheck disable=SC2086
    linux $arguments >"$work/linux" 2>/dev/null
    linux_status=$?
    # shellcheck disable=SC2086
    windows $arguments >"$work/windows" 2>/dev/null
    windows_status=$?
    check "$arguments: the same bytes and status ($linux_status) as on Linux" \
        bash -c "test $linux_status = $windows_status && cmp -s '$work/linux' '$work/windows'"
done <<'RUNS'
-s 7 -n 1000
-s 7 -n 1000 --letters 3 --hanzi 2 --digits 4 --domain 163.com
-s 7 -n 1000 -e utf-8 --domain 例子.中国
-s 7 -n 200000 -j 2
-s 7 -n 1000 --offset 123456789
-s 7 -n 1000 --shard 2/3
-u -s 9 -n 5000 --letters 2 --hanzi 1 --digits 1
-u -s 9 -n 200000 -j 2 --shard 1/2
-s 1 -n 50 -p qa_[A-Z]{2}-\d{2,4}@[张王李] -e utf-8
-u -s 1 -n 50 -p qa_[A-Z]{2}-\d{2,4}
--count 12x
-u -s 1 --letters 1 --hanzi 0 --digits 0 -n 30
--offset 5 -n 3
--letters 0 --hanzi 0 --digits 0
-q -s 7 -n 3000 -j 2 --password --password-seed 11
-q -s 7 -n 500 --shard 2/3 --password-rules minlength:6;maxlength:9;required:[汉字];max-consecutive:1 --password-seed 3
-q -u -s 7 -n 500 -e utf-8 --password-rules allowed:unicode --password-seed 3
--password-rules required:lowercase
-q -s 7 -n 300 --format csv -e utf-8-bom -p a[,"x]{2} --password-rules allowed:[,"ab] --password-seed 4
-q -s 7 -n 300 --format tsv --password --password-seed 4
RUNS
set +f

# Messages whose translation takes the arguments in its own order come out
# whole: Windows' C runtime would print "%2$s" as it stands.
windows --count 99999999999 >/dev/null 2>"$work/err"
check "a translation that reorders its arguments: whole, no placeholder" \
    bash -c '[[ "$(iconv -f GBK -t UTF-8 "$1")" == *"--count 的数量无效：“99999999999”"* ]]' _ "$work/err"
linux -s 3 -n 10 >"$work/linux"
head -c 20 "$work/linux" >"$work/cut.txt"
windows -s 3 -n 10 --verify "$work/cut.txt" >/dev/null 2>"$work/err"
check "--verify's reordered message: whole" \
    bash -c '[[ "$(iconv -f GBK -t UTF-8 "$1")" == *"在第 2 个账号中间结束（文件的第 2 行），该账号 13 个字节中只有 7 个"* ]]' _ "$work/err"

# Help and messages in Windows' terms, with Windows' line ends in a file.
windows --help >"$work/help" 2>/dev/null
check "--help speaks of consoles, Ctrl+C and Ctrl+Break, and exit codes" \
    bash -c 'help=$(iconv -f GBK -t UTF-8 "$1") && [[ "$help" == *"控制台"* && "$help" == *"Ctrl+Break"* &&
        "$help" == *"ERRORLEVEL"* && "$help" != *"/dev/fd"* && "$help" != *"信号"* && "$help" != *"128+N"* &&
        "$help" != *"区域设置"* ]]' _ "$work/help"
check "--help to a file: every line ends with CR LF" \
    bash -c "[ \"\$(grep -c \$'\\r\$' '$work/help')\" = \"\$(wc -l <'$work/help')\" ] && [ -s '$work/help' ]"
windows --count 12x >/dev/null 2>"$work/err"
check "a message to a file ends its lines with CR LF" \
    bash -c "[ \"\$(grep -c \$'\\r\$' '$work/err')\" = \"\$(wc -l <'$work/err')\" ] && [ -s '$work/err' ]"

windows -q -n 3 --format csv --header --password -o "$work/header.csv"
check "--header on a Chinese Windows: the fields named in Chinese, in code page 936" \
    bash -c '[ "$(head -n 1 "$1" | iconv -f GBK -t UTF-8)" = "账号,密码"$'"'"'\r'"'"' ]' _ "$work/header.csv"
windows -q -n 4 --password --hash yescrypt -j 2 -o "$work/hashes.txt"
windows -q -n 2 --password --hash argon2id -o "$work/argon2.txt"
check "--hash on Windows: yescrypt and argon2id hashes of the passwords, as Linux checks them" \
    /usr/bin/python3 -W ignore -c 'import sys, crypt, argon2
lines = [l.rstrip("\r\n").split("\t") for f in sys.argv[1:] for l in open(f, encoding="gbk")]
assert len(lines) == 6
for account, password, hashed in lines:
    if hashed.startswith("$argon2id$"):
        assert argon2.PasswordHasher().verify(hashed, password)
    else:
        assert hashed.startswith("$y$") and crypt.crypt(password, hashed) == hashed' "$work/hashes.txt" "$work/argon2.txt"
linux -q -s 4 -n 4 --password --hash yescrypt -o "$work/linux-hashes.txt"
windows -s 4 -n 4 --password --hash yescrypt --verify "$work/linux-hashes.txt" >/dev/null 2>&1
check "--verify on Windows of a list with passwords and hashes made on Linux" test $? = 0
windows -q -n 20 --password -o "$work/passwords.txt"
(umask 022 && windows -q -n 2 --password -o "$work/private.txt" && windows -q -n 2 -o "$work/shared.txt")
check "a new file with passwords: its owner's alone (mode 0600 as wine keeps it), another file as before" \
    bash -c "test \$(stat -c %a '$work/private.txt') = 600 && test \$(stat -c %a '$work/shared.txt') = 644"
check "--password from the secure source: a tab and 16 characters on every line" \
    test "$(LC_ALL=C grep -c -P '^[\xB0-\xDA]{6}[0-9]{5}\t[A-Za-z0-9]{16}\r$' "$work/passwords.txt")" = 20

linux -s 3 -n 5000 --domain qq.com >"$work/linux"
windows -s 3 -n 5000 --domain qq.com -o "$work/账号列表.txt"
check "-o with a Chinese name: the file has the list's bytes" cmp -s "$work/linux" "$work/账号列表.txt"
windows -s 3 -n 5000 --domain qq.com --verify "$work/账号列表.txt" >/dev/null 2>&1
check "--verify on Windows accepts the list it wrote" test $? = 0
printf 'x' >>"$work/账号列表.txt"
windows -s 3 -n 5000 --domain qq.com --verify "$work/账号列表.txt" >/dev/null 2>&1
check "--verify on Windows finds a byte too many" test $? = 1
rm "$work/账号列表.txt"

# A path longer than Windows' old 260 characters, which the programs'
# manifest declares they take.
long=$work
for segment in d e f g h; do long+="/$(printf "$segment%.0s" {1..60})"; done
mkdir -p "$long"
windows -s 3 -n 100 -o "$long/账号列表.txt" 2>/dev/null
linux -s 3 -n 100 >"$work/linux"
windows_path="Z:$long/账号列表.txt"  # as wine names it, separators aside
check "a path of ${#windows_path} characters (more than 260) is written" \
    bash -c "[ ${#windows_path} -gt 260 ] && cmp -s '$work/linux' '$long/账号列表.txt'"

# --- Write failures: Windows' reasons, in Chinese; the old file as it was.
mkdir "$work/out" "$work/out/folder"
printf 'precious\r\n' >"$work/out/list.txt"
printf 'precious\r\n' >"$work/out/readonly.txt"
chmod 444 "$work/out/readonly.txt"  # what wine shows as a read-only file
while IFS='|' read -r name target reason; do
    windows -n 10 -o "$target" >/dev/null 2>"$work/err"
    status=$?
    check "$name: status 1, \"$reason\"" bash -c "test $status = 1 && [[ \"\$(iconv -f GBK -t UTF-8 '$work/err')\" == *'$reason'* ]]"
done <<CASES
a read-only file|$work/out/readonly.txt|拒绝访问
a folder|$work/out/folder|这是一个文件夹
a missing folder|$work/out/missing/list.txt|系统找不到指定的文件
a name Windows forbids|$work/out/a?b.txt|文件名、目录名或卷标语法不正确
CASES
(
    trap '' XFSZ  # the limit as a failed write, which wine reports as a device error
    ulimit -f 200
    windows -n 1000000 -o "$work/out/list.txt" >/dev/null 2>"$work/err"
)
check "a write past a file-size limit: status 1, the old file kept, nothing left" \
    bash -c "test $? = 1 && cmp -s '$work/out/list.txt' <(printf 'precious\r\n')"
check "the failures left nothing behind" only "$work/out" $'folder\nlist.txt\nreadonly.txt'
check "the read-only file is as it was" cmp -s "$work/out/readonly.txt" <(printf 'precious\r\n')

# --- Ended midway: Ctrl+C (wine turns SIGINT into the console's event) and
# a kill; the old file stays and the new one goes.
for ending in INT KILL; do
    windows -n 2000000000 -o "$work/out/list.txt" >/dev/null 2>&1 &
    runner=$!
    await bash -c "ls -A '$work/out' | grep -q '^\.list\.txt\.'"
    pkill -"$ending" -f "account-generator-cli.exe -n 2000000000"
    wait "$runner"
    status=$?
    expected=130
    [ "$ending" = KILL ] && expected=137
    check "SIG$ending midway: status $status, the old file kept, nothing left" \
        bash -c "test $status = $expected && cmp -s '$work/out/list.txt' <(printf 'precious\r\n') &&
                 [ \"\$(ls -A '$work/out')\" = \$'folder\nlist.txt\nreadonly.txt' ]"
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
