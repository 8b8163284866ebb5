#!/usr/bin/env bash
# account-generator-cli as scripts and people at a terminal use it, and as an
# unlucky run meets it: bad input, closed pipes, full disks, signals, a lack
# of memory. Usage: cli_test.sh CLI NO_UNNAMED_FILES_LIBRARY (a library that,
# preloaded, stands for a file system that cannot make unnamed files).
set -uo pipefail
cli=$1
no_unnamed_files=$2
# The words checked here are the English ones, whatever language the machine
# speaks and in whatever character set (language_test.sh checks Chinese):
# the tool runs in UTF-8 unless a check names another locale, even where the
# machine has none set.
export LANGUAGE=en LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
# run ARGS...: sets out, err (files) and status
run() {
    "$cli" "$@" >"$work/out" 2>"$work/err"
    status=$?
}
lines() { LC_ALL=C grep -c $'\r$' "$1"; }
# Only the files a user would see: nothing left behind.
only() { [ "$(ls -A "$1")" = "$2" ]; }
source "$(dirname "$0")/await.sh"
gone() { ! running "$1"; }
# What env needs to run the tool as on a file system that cannot make unnamed
# files (the address sanitizer must let the preloaded library come first).
without_unnamed_files=(LD_PRELOAD="$no_unnamed_files" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0")

# --- What a list is.
run
check "default: 100 lines of 3 hanzi + 5 digits + CR LF, in code page 936" \
    test "$status" = 0 -a "$(stat -c %s "$work/out")" = 1300 -a "$(LC_ALL=C grep -c -P '^[\xB0-\xDA]{6}[0-9]{5}\r$' "$work/out")" = 100

run --letters 3 --hanzi 2 --digits 4 --count 1 --seed 1000
printf 'cfr\xd8\xb7\xda\xcd4862\r\n' >"$work/expected"
check "a fixed seed gives the window's known account" cmp -s "$work/out" "$work/expected"

run --count 5000 --seed 42 --domain 163.com
cp "$work/out" "$work/first"
run -n 5000 -s 42 --domain 163.com
check "the same seed gives the same bytes (long and short options)" cmp -s "$work/out" "$work/first"
check "the domain follows every account" test "$(LC_ALL=C grep -c $'@163.com\r$' "$work/out")" = 5000

iconv -f GBK -t UTF-8 "$work/first" >"$work/converted"
for name in gbk GBK cp936 windows-936 utf-8 UTF-8 utf8; do
    run --count 5000 --seed 42 --domain 163.com --encoding "$name"
    case $name in [uU]*) expected="$work/converted" ;; *) expected="$work/first" ;; esac
    check "--encoding $name" cmp -s "$work/out" "$expected"
done
run -n 3 -e latin1
check "an unknown encoding is bad use" test "$status" = 2

run --count "１２" --hanzi " 1" --digits " ０ "
check "full-width digits and blanks around a count" test "$status" = 0 -a "$(lines "$work/out")" = 12

# --- Strict input: a typo never becomes a huge or an empty file.
while IFS='|' read -r option value; do
    run "$option" "$value"
    check "invalid count for $option: '$value'" bash -c "test $status = 2 && test ! -s '$work/out' &&
        test \"\$(head -n 1 '$work/err')\" = \"account-generator-cli: invalid count for $option: '$value'\""
done <<'EOF'
--count|99999999999
--count|4294967297
--count|2147483648
--count|abc
--count|-5
--count|+5
-n|
--letters|1.5
--hanzi| 
--digits|3x
EOF

run --letters 0 --hanzi 0 --digits 00
check "a format of three zero counts is refused" \
    test "$status" = 2 -a ! -s "$work/out" -a "$(cat "$work/err")" = "account-generator-cli: 请正确设置账号格式！"

for argument in "--domain=$(printf '\xff')" "--output=$(printf 'a\xfe')" "$(printf '\xf8\x80\x80')"; do
    run "$argument"
    check "an argument that is not UTF-8 is bad use ($(printf %q "$argument"))" test "$status" = 2 -a ! -s "$work/out"
done

for domain in $'a\r\nb' $'a\nb' $'a\tb\x01c' $'a\x7f' $'x\xc2\x9b2Jy' $'a\xc2\x80'; do
    run --count 2 --domain "$domain"
    check "a domain with $(printf %q "$domain") is bad use" \
        bash -c "test $status = 2 && test ! -s '$work/out' && grep -q 'invalid domain for --domain' '$work/err'"
done
run --count 2 --domain "ä.de"
check "a domain that GBK cannot hold is refused in GBK" test "$status" = 2
# What the user typed is shown in a message, but never a control or
# direction character as it is.
for arguments in "-n|"$'\e[2J' "--domain|"$'\xe2\x80\xae.com' "-o|"$'missing/a\xe2\x80\xaeb'; do
    run "${arguments%%|*}" "${arguments#*|}"
    check "a message shows $(printf %q "${arguments#*|}") by its codes" \
        bash -c "! LC_ALL=C grep -qP '\x1b|\xe2\x80\xae' '$work/err' && grep -qE '<U\+001B>|U\+202E' '$work/err'"
done
"$cli" $'--\e[31m' 2>"$work/err"
check "an unknown option is shown by its codes" grep -q "unrecognized or ambiguous option '--<U+001B>\[31m'" "$work/err"
run --count 2 --domain "ä.de" --encoding utf-8
check "and taken in UTF-8" test "$status" = 0 -a "$(grep -c 'ä.de' "$work/out")" = 2

# --- Unique lists at any size.
start=$(date +%s%N)
run --letters 4 --hanzi 0 --digits 0 --count 456976 --unique
elapsed=$((($(date +%s%N) - start) / 1000000))
check "--unique at the full capacity of 26^4: every account once ($elapsed ms)" \
    test "$status" = 0 -a "$(sort -u "$work/out" | wc -l)" = 456976
run --letters 4 --hanzi 0 --digits 0 --count 456977 --unique
check "--unique past the capacity is refused at once, before writing" \
    bash -c "test $status = 2 && test ! -s '$work/out' && grep -q 'only 456976 different accounts' '$work/err'"
run --hanzi 2 --digits 0 --count 3418801 --unique --seed 7
check "--unique at the full capacity of 1849^2" test "$status" = 0 -a "$(sort -u "$work/out" | wc -l)" = 3418801
run --letters 20 --hanzi 0 --digits 0 --count 200000 -u -s 3
check "--unique with a format beyond 64 bits" test "$status" = 0 -a "$(sort -u "$work/out" | wc -l)" = 200000
run -n 1000 -u -s 5
cp "$work/out" "$work/first"
run -n 1000 -u -s 5
check "--unique: the same seed gives the same bytes" cmp -s "$work/out" "$work/first"

# --- One list, however it is made: continued another day, cut into parts,
# made on several threads. Each is the same bytes as the one plain run.
for mode in "-s 7" "-u -s 7" "-u -s 7 --letters 14 --hanzi 0 --digits 0" "-s 4294967295 --domain 例子.中国 -e utf-8"; do
    # shellcheck disable=SC2086
    { run $mode -n 2000 -j 1; cp "$work/out" "$work/whole"; run $mode -n 1000 --offset 1000; }
    half=$(($(stat -c %s "$work/whole") / 2))
    check "$mode: --offset 1000 -n 1000 is the second half of -n 2000" \
        cmp -s <(tail -c "$half" "$work/whole") "$work/out"
done
# Far past the 2^24 seedings after which a plain list's source comes round.
run -s 3 -n 3 --offset 16777215 -e utf-8
check "a plain list entered past its period is the list made up to there" \
    cmp -s <("$cli" -s 3 -n 16777218 -e utf-8 | tail -n 3) "$work/out"

# Parts through GNU parallel, on this machine as over ssh with -S: one after
# another, they are the one list.
for mode in "-u -s 9" "-s 9"; do
    # shellcheck disable=SC2086
    run $mode -n 100003 --offset 17
    # shellcheck disable=SC2086
    parallel --will-cite -k -q "$cli" $mode -n 100003 --offset 17 --shard {}/7 ::: 1 2 3 4 5 6 7 >"$work/parts"
    check "$mode: parts 1..7 through GNU parallel are the one list" cmp -s "$work/parts" "$work/out"
done
run -u -s 9 -n 100003 --offset 17
check "the parts of a unique list share no account" test "$(sort -u "$work/out" | wc -l)" = 100003
: >"$work/parts"
for i in 1 2 3 4 5; do "$cli" -s 2 -n 3 --shard "$i/5" >>"$work/parts"; done
run -s 2 -n 3
check "more parts than accounts: some parts are empty, together still the list" cmp -s "$work/parts" "$work/out"

# Known answers: like --seed itself, these bytes never change.
while IFS='|' read -r arguments expected; do
    # shellcheck disable=SC2086
    run $arguments -e utf-8
    check "known answer: $arguments" test "$(tr -d '\r' <"$work/out" | paste -sd ' ')" = "$expected"
done <<'EOF'
-u -s 11 --letters 2 --hanzi 1 --digits 2 -n 3 --offset 1000000|ih实10 rv防67 fq趁47
-u -s 11 --letters 2 --hanzi 1 --digits 2 -n 10 --shard 2/3|sp猿97 yy枚28 al恢92
-s 11 -n 2 --offset 4000000000000000000|境被干40777 盎灯剿21685
EOF

# Threads: the bytes of -j 1, to a file, a pipe and a terminal, in every
# mode that can be entered anywhere, with lines that end blocks unevenly.
for mode in "-s 5" "-u -s 5" "-s 5 --letters 3 --hanzi 7 --digits 1 --domain 例子.中国 -e utf-8" \
    "-u -s 5 --letters 30 --hanzi 0 --digits 0"; do
    # shellcheck disable=SC2086
    "$cli" $mode -n 1000003 -j 1 -o "$work/one"
    for jobs in 2 3 16; do
        # shellcheck disable=SC2086
        "$cli" $mode -n 1000003 -j "$jobs" -o "$work/many"
        check "$mode -j $jobs to a file: the bytes of -j 1" cmp -s "$work/one" "$work/many"
    done
    # shellcheck disable=SC2086
    "$cli" $mode -n 1000003 -j 2 | cat >"$work/many"
    check "$mode -j 2 into a pipe: the bytes of -j 1" cmp -s "$work/one" "$work/many"
done
LC_ALL=C.UTF-8 script -qec "'$cli' -n 300000 -s 1 -j 1" /dev/null >"$work/tty-one"
LC_ALL=C.UTF-8 script -qec "'$cli' -n 300000 -s 1 -j 2" /dev/null >"$work/tty-many"
check "-j 2 on a terminal: what -j 1 shows" cmp -s "$work/tty-one" "$work/tty-many"
# Without --seed the tool chooses one from the system's random source, says
# it, and that seed makes the same list again, on any number of threads.
run -n 2000 -j 4 -e utf-8
said_seed=$(sed -n 's/^account-generator-cli: seed \([0-9]*\) (--seed \1 makes this list again)$/\1/p' "$work/err")
check "a list without --seed says the seed it chose" test "$status" = 0 -a -n "$said_seed" -a "$(wc -l <"$work/err")" = 1
cp "$work/out" "$work/chosen.txt"
run -n 2000 -j 1 -e utf-8 --seed "${said_seed:-0}"
check "the seed said makes the same list again, -j 4 as -j 1" cmp -s "$work/out" "$work/chosen.txt"
run -n 2000 -e utf-8 -q
check "-q: no word of the seed" test "$status" = 0 -a ! -s "$work/err"
# Batches made a moment apart share accounts only by chance (two lists of
# 100 overlap once in tens of thousands of tries), not most of them.
"$cli" -n 100 -e utf-8 -q | sort >"$work/batch1"
"$cli" -n 100 -e utf-8 -q | sort >"$work/batch2"
check "two batches made a moment apart are not the same accounts" test "$(comm -12 "$work/batch1" "$work/batch2" | wc -l)" -lt 50
mkdir "$work/kept-jobs"
printf 'precious\n' >"$work/kept-jobs/kept.txt"
(ulimit -f 64; "$cli" -s 1 -j 2 --count 1000000 --output "$work/kept-jobs/kept.txt" 2>"$work/err")
status=$?
check "-j 2 against a size limit: status 1, the old file kept, nothing left" \
    bash -c "test $status = 1 && test \"\$(cat '$work/kept-jobs/kept.txt')\" = precious && test \"\$(ls -A '$work/kept-jobs')\" = kept.txt"

# Refusals: status 2 and a message that names the option.
while IFS='|' read -r arguments message; do
    # shellcheck disable=SC2086
    run $arguments
    check "refused: $arguments" bash -c "test $status = 2 && test ! -s '$work/out' && grep -qF -- \"$message\" '$work/err'"
done <<'EOF'
-s 1 --shard 0/4|invalid shard for --shard: '0/4'
-s 1 --shard 5/4|invalid shard for --shard: '5/4'
-s 1 --shard 1/0|invalid shard for --shard: '1/0'
-s 1 --shard 3|invalid shard for --shard: '3'
-s 1 --shard 1/2/3|invalid shard for --shard: '1/2/3'
-s 1 --shard a/b|invalid shard for --shard: 'a/b'
-s 1 --shard -1/2|invalid shard for --shard: '-1/2'
-s 1 --offset -1|invalid offset for --offset: '-1'
-s 1 --offset 18446744073709551616|invalid offset for --offset: '18446744073709551616'
-s 1 -n 2 --offset 18446744073709551615|--offset: a list has at most 18446744073709551616 accounts
-u -s 1 --letters 4 --hanzi 0 --digits 0 -n 1000 --offset 456000|--offset: this format has only 456976 different accounts
-u -s 1 --letters 4 --hanzi 0 --digits 0 -n 1 --offset 456976|--offset: this format has only 456976 different accounts
-n 5 --offset 3|--offset needs --seed
-u -n 5 --offset 0|--offset needs --seed
-n 5 --shard 1/2|--shard needs --seed
-u -n 5 --shard 2/2|--shard needs --seed
-j 0|invalid number of jobs for -j: '0'
--jobs 1025|invalid number of jobs for --jobs: '1025'
EOF
run -u -s 1 --letters 4 --hanzi 0 --digits 0 -n 976 --offset 456000
check "--offset up to the last account of a unique list" test "$status" = 0 -a "$(lines "$work/out")" = 976

# --- --verify: the list that the options describe, held against a file.
"$cli" -s 9 -n 5000 --offset 77 -e utf-8 --domain 例子.中国 -o "$work/verified.txt"
for jobs in 1 2; do
    run -s 9 -n 5000 --offset 77 -e utf-8 --domain 例子.中国 -j "$jobs" --verify "$work/verified.txt"
    check "--verify -j $jobs: status 0 and the accounts checked" \
        test "$status" = 0 -a "$(cat "$work/out")" = "$work/verified.txt: 5000 accounts checked, all as described"
done
"$cli" -s 9 -n 5000 --offset 77 -e utf-8 --domain 例子.中国 --verify - <"$work/verified.txt" >"$work/out"
check "--verify - reads standard input" grep -q '^standard input: 5000 accounts checked' "$work/out"
# One byte of line 3000 made one that is no character: account 3077 of the list.
python3 - "$work/verified.txt" "$work/changed.txt" <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
lines[2999] = lines[2999][:1] + b"\xff" + lines[2999][2:]
open(sys.argv[2], "wb").write(b"\r\n".join(lines))
PY
run -s 9 -n 5000 --offset 77 -e utf-8 --domain 例子.中国 --verify "$work/changed.txt"
check "--verify of a changed account: status 1, its number in the list and its line, expected and found" \
    bash -c "test $status = 1 &&
        grep -qF \"'$work/changed.txt' differs from the list at account 3077 (line 3000 of the file): expected '\" '$work/err' &&
        grep -qF \"found '\" '$work/err' && grep -qF '<\\xFF>' '$work/err'"
# Verdicts at the edges, each by the file it is given (made below from the
# list of seed 1): what a reader could not see is shown by its code, a line
# end other than CR LF is named, and a file that goes on without end is
# reported at once.
"$cli" -s 1 -n 1000 -o "$work/gbk.txt"
"$cli" -s 1 -n 1000 -e utf-8 -o "$work/utf8.txt"
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
gbk = open(work + "/gbk.txt", "rb").read()
utf8 = open(work + "/utf8.txt", "rb").read()
def put(name, data): open(work + "/" + name, "wb").write(data)
put("bom.txt", b"\xef\xbb\xbf" + utf8)
put("zero-width.txt", utf8[:6] + "\u200b".encode() + utf8[6:])
put("lf.txt", gbk.replace(b"\r\n", b"\n"))
put("cr.txt", gbk.replace(b"\r\n", b"\r"))
put("short-one.txt", gbk[:-13])
put("euro.txt", gbk[:-13] + b"\x80\r\n")
put("one-more.txt", gbk + b"extra\r\n")
PY
while IFS='|' read -r arguments said; do
    # shellcheck disable=SC2086
    run -s 1 $arguments
    check "--verify $arguments: status 1, and says: $said" \
        bash -c "test $status = 1 && grep -qF -- \"\$1\" '$work/err'" _ "$said"
done <<EOF
-n 1000 -e utf-8 --verify $work/bom.txt|expected '垦咕滤13805', found '<U+FEFF>垦咕滤13805'
-n 1000 -e utf-8 --verify $work/zero-width.txt|found '垦咕<U+200B>滤13805'
-n 1000 --verify $work/lf.txt|the account is the same, but its line ends with LF alone where the list's lines end with CR LF
-n 1000 --verify $work/cr.txt|its line ends with CR alone
-n 1000 --verify $work/short-one.txt|is short by 1 account: it ends after 999 of the 1000 (account 1000 is missing)
-n 1000 --verify $work/euro.txt|found '€'
-n 1000 --verify $work/one-more.txt|is long by 1 account: it goes on after the list's last account (account 1000, line 1000 of the file) with 'extra'
-n 0 --verify $work/one-more.txt|is long by 1001 accounts: the list has no accounts, and it begins with '垦咕滤13805'
EOF
# A right list that goes on without end: reported as long at once, with its
# first extra line, whatever follows.
(cat "$work/gbk.txt"; yes) | "$cli" -s 1 -n 1000 --verify - >"$work/out" 2>"$work/err"
check "--verify of a list that goes on without end: status 1 at once, with its first extra line" \
    grep -qF "standard input is long: it goes on after the list's last account (account 1000, line 1000 of the file) with 'y<U+000A>'" "$work/err"
run -s 1 -n 0 --verify /dev/zero
check "--verify of /dev/zero for no accounts: status 1 at once" \
    bash -c "test $status = 1 && grep -qF \"'/dev/zero' is long: the list has no accounts, and it begins with '<U+0000>\" '$work/err'"
# A GBK terminal shows what it cannot hold by its code, never a look-alike.
printf '\xc2\xa5\xc2\xa6\xf0\x9f\x98\x80zz\xc3\xa4\r\n' >"$work/unshowable.txt"
mkdir -p "$work/locales"
if localedef -i zh_CN -f GBK "$work/locales/zh_CN.GBK" 2>/dev/null; then
    LOCPATH="$work/locales" LC_ALL=zh_CN.GBK "$cli" -s 1 -n 1 -p a -e utf-8 --verify "$work/unshowable.txt" 2>"$work/err"
    check "a GBK terminal: characters it cannot hold shown by their codes" \
        grep -qF "found '<U+00A5><U+00A6><U+1F600>zz<U+00E4>'" "$work/err"
fi
while IFS='|' read -r arguments expected message; do
    # shellcheck disable=SC2086
    run $arguments
    check "--verify refused or failed: $arguments" \
        bash -c "test $status = $expected && test ! -s '$work/out' && grep -qF -- \"$message\" '$work/err'"
done <<EOF
-n 5 --verify $work/verified.txt|2|--verify needs --seed
-s 9 -n 5 --verify $work/verified.txt -o $work/other.txt|2|--verify cannot go with --output
-s 9 -n 5 --verify $work/no-such-file|1|cannot read '$work/no-such-file': No such file or directory
-s 9 -n 5 --verify $work|1|cannot read '$work': Is a directory
EOF

# --- Options, help and version.
run -n 3 -s 1 -e utf8 -q -o "$work/short.txt"
"$cli" --count 3 --seed 1 --encoding utf-8 --quiet --output "$work/long.txt"
check "short options are the long ones" cmp -s "$work/short.txt" "$work/long.txt"
run -n 3 -s 1 -o -
check "-o - is standard output" test "$status" = 0 -a "$(lines "$work/out")" = 3
for option in -h --help; do
    run "$option"
    check "$option names every option and the exit statuses" \
        bash -c "grep -q -- '--unique' '$work/out' && grep -q -- '-q, --quiet' '$work/out' && grep -q '128+N' '$work/out' && grep -q '8,388,608' '$work/out'"
done
for option in -V --version; do
    run "$option"
    check "$option shows the version and the licence" \
        bash -c "grep -q '^account-generator-cli [0-9]' '$work/out' && grep -q 'License: MIT' '$work/out'"
done
for bad in "--bogus" "--count" "extra" "--seed -1" "--seed 4294967296" "--help=1" "-x" "-n"; do
    # shellcheck disable=SC2086
    run $bad
    check "bad use '$bad': status 2 and a hint" bash -c "test $status = 2 && grep -q -- '--help' '$work/err'"
done

# --- A terminal, through script(1): characters in the locale's set, and a
# progress bar only when the lines go elsewhere.
LC_ALL=C.UTF-8 script -qec "'$cli' -n 1 -s 1" /dev/null >"$work/tty"
check "a UTF-8 terminal gets UTF-8" grep -q '垦咕滤13805' "$work/tty"
LC_ALL=C script -qec "'$cli' -n 1 -s 1" /dev/null >"$work/tty"
check "a terminal in the C locale gets UTF-8, as in Python's UTF-8 mode" grep -q '垦咕滤13805' "$work/tty"

# Terminals in the GB character sets: arguments are read, and messages and
# lines written, in the locale's own set.
export LOCPATH="$work/locales"
mkdir -p "$LOCPATH"
localedef -i zh_CN -f GBK "$LOCPATH/zh_CN.GBK" 2>/dev/null
localedef -i zh_CN -f GB18030 "$LOCPATH/zh_CN.GB18030" 2>/dev/null
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
LC_ALL=zh_CN.GBK "$cli" --letters 0 --hanzi 0 --digits 0 2>"$work/err"
check "zh_CN.GBK: a message in GBK" cmp -s "$work/err" <(gbk $'account-generator-cli: 请正确设置账号格式！\n')
LC_ALL=zh_CN.GBK "$cli" --help >"$work/out"
check "zh_CN.GBK: --help in GBK" grep -qF "$(gbk 账号生成器)" "$work/out"
LC_ALL=zh_CN.GBK "$cli" -n 1 -s 1 --domain "$(gbk 例子.中国)" >"$work/out" 2>"$work/err"
printf '%s\r\n' "$(gbk 垦咕滤13805@例子.中国)" >"$work/expected"
check "zh_CN.GBK: a Chinese domain typed there is taken" cmp -s "$work/out" "$work/expected"
folder="$work/$(gbk 文件夹)"
mkdir "$folder"
LC_ALL=zh_CN.GBK "$cli" -n 2 -s 1 -o "$folder/$(gbk 账号).txt"
check "zh_CN.GBK: a folder and a file named in GBK" test "$(lines "$folder/$(gbk 账号).txt")" = 2
LC_ALL=zh_CN.GBK "$cli" -n 2 -s 1 -o "$folder/$(gbk 没有)/a.txt" 2>"$work/err"
check "zh_CN.GBK: a message names a GBK folder as typed" grep -qF "$folder/$(gbk 没有)/a.txt': No such file" "$work/err"
LC_ALL=zh_CN.GBK "$cli" -n 1 --domain "$(printf '\xff')" 2>"$work/err"
check "zh_CN.GBK: an argument that is not GBK is bad use" \
    bash -c "test $? = 2 && grep -q \"not text in the locale's character set GBK\" '$work/err'"
LC_ALL=zh_CN.GB18030 script -qec "'$cli' -n 1 -s 1 --domain $(printf '€' | iconv -f UTF-8 -t GB18030)" /dev/null >"$work/tty"
check "zh_CN.GB18030: a terminal shows € as GB18030 writes it" grep -q $'@\xa2\xe3' "$work/tty"
# A line longer than the tool's buffer reaches the terminal in pieces; no
# character is cut between them.
huge="-n 1 -s 1 --letters 0 --hanzi 600000 --digits 0"
"$cli" $huge -e utf-8 | tr -d '\r' >"$work/expected"
LC_ALL=zh_CN.GB18030 script -qec "'$cli' $huge" /dev/null | iconv -f GB18030 -t UTF-8 | tr -d '\r' >"$work/tty"
check "zh_CN.GB18030: a line of 600,000 characters reaches the terminal whole" cmp -s "$work/expected" "$work/tty"
unset LOCPATH
LC_ALL=C.UTF-8 script -qec "'$cli' -n 1 -s 1 -e gbk" /dev/null >"$work/tty"
check "--encoding gbk on a terminal is GBK" grep -q $'\xbf\xd1' "$work/tty"
# A terminal named as a file is a terminal: the locale's set, and no
# progress bar drawn into the lines.
for target in /dev/tty /dev/stdout; do
    LC_ALL=C.UTF-8 script -qec "'$cli' -n 2000000 -s 1 -o $target" /dev/null >"$work/tty"
    check "-o $target on a terminal: UTF-8, as the terminal, and no progress bar" \
        bash -c "grep -q '垦咕滤13805' '$work/tty' && ! grep -q '%' '$work/tty'"
done
# ">> log" appends, whatever name reaches the descriptor.
printf 'the log so far\n' >"$work/log.txt"
"$cli" -n 3 -s 1 -o /dev/stdout >>"$work/log.txt"
check "-o /dev/stdout >> log: the lines after the log's" \
    test "$(head -n 1 "$work/log.txt")" = "the log so far" -a "$(lines "$work/log.txt")" = 3
# Long enough to be worth a bar (it shows after half a second), short lines.
long="--count 60000000 --letters 0 --hanzi 0 --digits 1"
script -qec "'$cli' $long > '$work/big.txt'" /dev/null >"$work/tty" 2>&1
check "a progress bar while a long run goes to a file" grep -q '\[#*\.*\] *[0-9]*%' "$work/tty"
script -qec "'$cli' $long -q -o '$work/big.txt'" /dev/null >"$work/tty" 2>&1
check "-q: no progress bar" test ! -s "$work/tty"
run --count 1000 --seed 5 --output "$work/new.txt"
check "without a terminal no progress bar" test "$status" = 0 -a "$(lines "$work/new.txt")" = 1000 -a ! -s "$work/err"

# --- Failures: status 1 and a message, nothing left behind, the old file kept.
run --count 10 --output "$work/missing/folder/a.txt"
check "a missing folder: the file and the reason, status 1" \
    bash -c "test $status = 1 && grep -q \"'$work/missing/folder/a.txt': No such file or directory\" '$work/err'"
mkdir "$work/kept"
printf 'precious\n' >"$work/kept/kept.txt"
(ulimit -f 8; "$cli" --count 100000 --output "$work/kept/kept.txt" 2>"$work/err")
status=$?
check "a write that fails half-way keeps the old file and leaves nothing behind" \
    bash -c "test $status = 1 && test \"\$(cat '$work/kept/kept.txt')\" = precious && test \"\$(ls -A '$work/kept')\" = kept.txt"
(ulimit -f 8; "$cli" --count 100000 >"$work/full.txt" 2>"$work/err")
status=$?
check "standard output that cannot take more: status 1 and the reason" \
    bash -c "test $status = 1 && grep -q 'cannot write standard output: File too large' '$work/err'"

# The reader takes exactly the first block of lines that a thread makes (512
# KiB of whole 13-byte lines) and leaves: with -j 2 the next write, and so
# the closed pipe, is the second thread's.
block=$((524288 / 13 * 13))
for jobs in 1 2; do
    "$cli" --count 10000000 -s 1 -j "$jobs" 2>"$work/err" | head -c "$block" >"$work/out"
    status=${PIPESTATUS[0]}
    check "standard output closed early ends quietly, by SIGPIPE as any filter (-j $jobs)" \
        test ! -s "$work/err" -a "$(lines "$work/out")" = $((block / 13)) -a "$status" = 141
done
(trap '' PIPE; "$cli" --count 1000000 2>"$work/err" | head -c 100 >/dev/null; echo "${PIPESTATUS[0]}" >"$work/status")
check "standard output closed early with SIGPIPE ignored: status 1 and the reason" \
    bash -c "test \"\$(cat '$work/status')\" = 1 && grep -q 'Broken pipe' '$work/err'"
# Named pipes, in both orders, as a shell's "> fifo" meets them: the one that
# comes first waits in its open for the other (the kernel says so).
waiting_in_open() { gone "$1" || [ "$(cat "/proc/$1/wchan" 2>/dev/null)" = wait_for_partner ]; }
waits_in_open() { await waiting_in_open "$1"; }
# The parent blocks SIGPIPE, as some launchers do (a command, so that a
# background one's $! is the tool itself).
blocked_sigpipe=(python3 -c 'import os, signal, sys; signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGPIPE]); os.execv(sys.argv[1], sys.argv[1:])')
mkfifo "$work/fifo"
"$cli" --count 1000 -s 1 --output "$work/fifo" 2>"$work/err" &
writer=$!
waits_in_open "$writer"
cat "$work/fifo" >"$work/out"
wait "$writer"
status=$?
check "--output into a named pipe whose reader comes later: it waits, as '> fifo' does" \
    test "$status" = 0 -a "$(lines "$work/out")" = 1000
for order in reader-first tool-first; do
    if [ "$order" = reader-first ]; then
        head -c 100 "$work/fifo" >/dev/null &
        reader=$!
        waits_in_open "$reader"
        "${blocked_sigpipe[@]}" "$cli" --count 1000000 --output "$work/fifo" 2>"$work/err"
        status=$?
        wait "$reader"
    else
        "${blocked_sigpipe[@]}" "$cli" --count 1000000 --output "$work/fifo" 2>"$work/err" &
        writer=$!
        waits_in_open "$writer"
        head -c 100 "$work/fifo" >/dev/null
        wait "$writer"
        status=$?
    fi
    check "--output into a named pipe whose reader leaves ($order), SIGPIPE blocked: status 1 and the reason" \
        bash -c "test $status = 1 && grep -q \"cannot write '$work/fifo': Broken pipe\" '$work/err'"
done
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/socket"
run --count 3 --output "$work/socket"
check "--output to a socket: status 1, said to be a socket" \
    bash -c "test $status = 1 && grep -q \"cannot write '$work/socket': it is a socket\" '$work/err'"

# Every target a shell allows, opened as the system opens it.
run --count 3 -s 1 -o /dev/stdout
check "-o /dev/stdout is standard output" test "$status" = 0 -a "$(lines "$work/out")" = 3
"$cli" --count 3 -s 1 -o /dev/fd/3 3>"$work/fd3.txt"
check "-o /dev/fd/3 writes where descriptor 3 goes" test "$(lines "$work/fd3.txt")" = 3
"$cli" --count 3 -s 1 -o >(cat >"$work/substituted.txt")
wait $!
check "-o >(...) writes into the process substitution" test "$(lines "$work/substituted.txt")" = 3
mkdir "$work/deleted"
(
    exec 3>"$work/deleted/victim.txt"
    rm "$work/deleted/victim.txt"
    "$cli" --count 3 -s 1 -o /dev/fd/3
    echo $? >"$work/status"
)
check "-o /dev/fd/3 of a removed file makes no file from the link's text" \
    test "$(cat "$work/status")" = 0 -a -z "$(ls -A "$work/deleted")"
for option in --help --version; do
    "$cli" "$option" >/dev/full 2>"$work/err"
    status=$?
    check "$option into a full device: status 1 and the reason" \
        bash -c "test $status = 1 && grep -q 'cannot write standard output: No space left on device' '$work/err'"
done

# A signal during a long write to a file: the new file goes, the old file
# stays, and the status is 128 + n, for every signal whose default action ends
# a process (signal(7)); SIGXFSZ is ignored, as a size limit is a failed write
# to report. Half of them hit a run on two threads. Each is tried where the
# new file has no name until it is complete, and where it has a hidden one.
# writing_into FOLDER PID: the process has its new file in FOLDER open (named
# or not), or has ended.
writing_into() { gone "$2" || ls -l "/proc/$2/fd" 2>/dev/null | grep -qF -- "-> $1/"; }
row=0
for way in unnamed named; do
    starter=(env --default-signal); [ "$way" = named ] && starter+=("${without_unnamed_files[@]}")
    for signal in HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT XCPU VTALRM PROF IO PWR SYS \
        RTMIN RTMIN+5 RTMAX; do
        row=$((row + 1))
        jobs=$((row % 2 + 1))
        folder="$work/signal-$way-$signal"
        mkdir -p "$folder"
        printf 'precious\n' >"$folder/list.txt"
        # Started with the usual dispositions: a script's background job would
        # otherwise ignore SIGINT, and an ignored signal stays ignored.
        "${starter[@]}" "$cli" --count 2147483647 -q -s 1 -j "$jobs" --output "$folder/list.txt" \
            2>/dev/null &
        pid=$!
        await writing_into "$folder" "$pid"
        kill "-$signal" "$pid"
        wait "$pid"
        status=$?
        number=$(kill -l "$signal")
        check "SIG$signal during --output -j $jobs ($way new file): status $((128 + number)), the old file kept, nothing left" \
            bash -c "test $status = $((128 + number)) && test \"\$(cat '$folder/list.txt')\" = precious &&
                test \"\$(ls -A '$folder')\" = list.txt"
        [ "$status" = $((128 + number)) ] && [ "$(ls -A "$folder")" = list.txt ] ||
            echo "  status $status, the folder holds: $(ls -A "$folder" | tr '\n' ' ')"
    done
done
# SIGKILL cannot be caught: where the new file has no name yet, nothing is
# left; where it has one, the old file is still whole beside it.
for way in unnamed named; do
    starter=(env); [ "$way" = named ] && starter+=("${without_unnamed_files[@]}")
    folder="$work/kill-$way"
    mkdir -p "$folder"
    printf 'precious\n' >"$folder/list.txt"
    "${starter[@]}" "$cli" --count 2147483647 -q -s 1 --output "$folder/list.txt" 2>/dev/null &
    pid=$!
    await writing_into "$folder" "$pid"
    kill -KILL "$pid"
    wait "$pid"
    if [ "$way" = unnamed ]; then
        check "SIGKILL during --output: the old file kept, nothing left" \
            bash -c "test \"\$(cat '$folder/list.txt')\" = precious && test \"\$(ls -A '$folder')\" = list.txt"
    else
        check "SIGKILL during --output with a named new file: the old file kept" \
            test "$(cat "$folder/list.txt")" = precious
    fi
done

# Under every address-space limit from just enough to start to plenty: done,
# or out of memory said by this tool with status 255; never a signal, never a
# temporary file left. (The address sanitizer reserves terabytes of address
# space, so under it no limit can be set: the plain build runs this.)
libraries=$(ldd "$cli" 2>/dev/null)
if grep -q libasan <<<"$libraries"; then
    echo "skip - the memory limits: this build is under the address sanitizer"
else
mkdir -p "$work/memory"
# From the least address space the program loads in, up: each limit must end
# in a full list or in this tool's own word on memory, and some must be the
# latter, or the sweep tests nothing.
floor=2000
until (ulimit -v "$floor"; exec "$cli" --version >/dev/null 2>&1); do floor=$((floor + 500)); done
outcomes=""
stops=0
for extra in 0 500 1000 2000 3000 4000 6000 8000 12000 20000 60000; do
    kb=$((floor + extra))
    for jobs in 1 2; do
        printf 'precious\n' >"$work/memory/list.txt"
        (ulimit -v "$kb"; exec "$cli" --count 200000 -q -s 1 -j "$jobs" --output "$work/memory/list.txt" 2>"$work/err")
        status=$?
        outcomes+=" $kb/-j$jobs:$status"
        case $status in
        0) good=$(test "$(lines "$work/memory/list.txt")" = 200000 && echo yes) ;;
        255) good=$(grep -q '^account-generator-cli: out of memory' "$work/err" && test "$(cat "$work/memory/list.txt")" = precious && echo yes)
            stops=$((stops + 1)) ;;
        *) good="" ;;
        esac
        [ "$good" = yes ] && only "$work/memory" list.txt || { echo "limit $kb KB, -j $jobs: status $status: $(cat "$work/err")"; outcomes+="!"; }
    done
done
check "under every memory limit: done or a clean stop, $stops of them stops ($outcomes)" \
    bash -c "[[ '$outcomes' != *'!'* ]] && [ $stops -gt 0 ]"
# Many threads under a limit that one runs in with room: as many start as
# there is memory for, and the list is whole.
"$cli" --count 3000000 -q -s 1 -j 1 --output "$work/memory/one.txt"
for jobs in 8 64; do
    (ulimit -v $((floor + 5000)); exec "$cli" --count 3000000 -q -s 1 -j "$jobs" --output "$work/memory/many.txt" 2>"$work/err")
    status=$?
    check "-j $jobs under a limit that -j 1 runs in: the list of -j 1" \
        bash -c "test $status = 0 && cmp -s '$work/memory/one.txt' '$work/memory/many.txt'"
done
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
