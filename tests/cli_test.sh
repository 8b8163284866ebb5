#!/usr/bin/env bash
# account-generator-cli as scripts and people at a terminal use it, and as an
# unlucky run meets it: bad input, closed pipes, full disks, signals, a lack
# of memory. Usage: cli_test.sh CLI
set -uo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() {  # check NAME COMMAND...: the command must succeed
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); echo "ok - $name"; else failed=$((failed + 1)); echo "not ok - $name"; fi
}
# run ARGS...: sets out, err (files) and status
run() {
    "$cli" "$@" >"$work/out" 2>"$work/err"
    status=$?
}
lines() { LC_ALL=C grep -c $'\r$' "$1"; }
# Only the files a user would see: nothing left behind.
only() { [ "$(ls -A "$1")" = "$2" ]; }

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

for domain in $'a\r\nb' $'a\nb' $'a\tb\x01c' $'a\x7f'; do
    run --count 2 --domain "$domain"
    check "a domain with $(printf %q "$domain") is bad use" \
        bash -c "test $status = 2 && test ! -s '$work/out' && grep -q 'invalid domain for --domain' '$work/err'"
done
run --count 2 --domain "ä.de"
check "a domain that GBK cannot hold is refused in GBK" test "$status" = 2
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
for bad in "--bogus" "--count" "extra" "--seed -1" "--seed 4294967296"; do
    # shellcheck disable=SC2086
    run $bad
    check "bad use '$bad': status 2 and a hint" bash -c "test $status = 2 && grep -q -- '--help' '$work/err'"
done

# --- A terminal, through script(1): characters in the locale's set, and a
# progress bar only when the lines go elsewhere.
LC_ALL=C.UTF-8 script -qec "'$cli' -n 1 -s 1" /dev/null >"$work/tty"
check "a UTF-8 terminal gets UTF-8" grep -q '垦咕滤13805' "$work/tty"
LC_ALL=C script -qec "'$cli' -n 1 -s 1" /dev/null >"$work/tty"
check "an ASCII terminal gets '?' for what it cannot show" grep -q '???13805' "$work/tty"
LC_ALL=C.UTF-8 script -qec "'$cli' -n 1 -s 1 -e gbk" /dev/null >"$work/tty"
check "--encoding gbk on a terminal is GBK" grep -q $'\xbf\xd1' "$work/tty"
# Long enough to be worth a bar (it shows after half a second), short lines.
long="--count 60000000 --letters 0 --hanzi 0 --digits 1"
script -qec "'$cli' $long > '$work/big.txt'" /dev/null >"$work/tty" 2>&1
check "a progress bar while a long run goes to a file" grep -q '\[#*\.*\] *[0-9]*%' "$work/tty"
script -qec "'$cli' $long -q -o '$work/big.txt'" /dev/null >"$work/tty" 2>&1
check "-q: no progress bar" test ! -s "$work/tty"
run --count 1000 --output "$work/new.txt"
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

"$cli" --count 1000000 2>"$work/err" | head -n 1 >"$work/out"
check "standard output closed early ends quietly, by SIGPIPE as any filter" \
    test ! -s "$work/err" -a "$(lines "$work/out")" = 1
(trap '' PIPE; "$cli" --count 1000000 2>"$work/err" | head -c 100 >/dev/null; echo "${PIPESTATUS[0]}" >"$work/status")
check "standard output closed early with SIGPIPE ignored: status 1 and the reason" \
    bash -c "test \"\$(cat '$work/status')\" = 1 && grep -q 'Broken pipe' '$work/err'"
mkfifo "$work/fifo"
# The parent blocks SIGPIPE, as some launchers do; the reader takes 100 bytes.
(head -c 100 "$work/fifo" >/dev/null &
 python3 -c 'import os, signal, sys; signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGPIPE]); os.execv(sys.argv[1], sys.argv[1:])' \
     "$cli" --count 1000000 --output "$work/fifo" 2>"$work/err"
 echo $? >"$work/status"; wait)
check "--output into a pipe whose reader leaves, SIGPIPE blocked: status 1 and the reason" \
    bash -c "test \"\$(cat '$work/status')\" = 1 && grep -q \"cannot write '$work/fifo': Broken pipe\" '$work/err'"

# A signal during a long write to a file: the temporary file goes, the old
# file stays, and the status is 128 + n.
for signal in INT TERM HUP; do
    mkdir -p "$work/signal-$signal"
    printf 'precious\n' >"$work/signal-$signal/list.txt"
    # Started with the usual dispositions: a script's background job would
    # otherwise ignore SIGINT, and an ignored signal stays ignored.
    env --default-signal "$cli" --count 2147483647 -q --output "$work/signal-$signal/list.txt" 2>/dev/null &
    pid=$!
    sleep 0.5
    kill "-$signal" "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    number=$(kill -l "$signal")
    check "SIG$signal during --output: status $((128 + number)), the old file kept, nothing left" \
        bash -c "test $status = $((128 + number)) && test \"\$(cat '$work/signal-$signal/list.txt')\" = precious &&
            test \"\$(ls -A '$work/signal-$signal')\" = list.txt"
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
outcomes=""
for kb in 4000 6000 8000 10000 12000 14000 16000 20000 30000 60000; do
    printf 'precious\n' >"$work/memory/list.txt"
    (ulimit -v "$kb"; exec "$cli" --count 200000 -q --output "$work/memory/list.txt" 2>"$work/err")
    status=$?
    outcomes+=" $kb:$status"
    case $status in
    0) good=$(test "$(lines "$work/memory/list.txt")" = 200000 && echo yes) ;;
    255) good=$(grep -q '^account-generator-cli: out of memory' "$work/err" && test "$(cat "$work/memory/list.txt")" = precious && echo yes) ;;
    127) good=yes ;;  # too little even to load the program
    *) good="" ;;
    esac
    [ "$good" = yes ] && only "$work/memory" list.txt || { echo "limit $kb KB: status $status: $(cat "$work/err")"; outcomes+="!"; }
done
check "under every memory limit: done or a clean stop ($outcomes)" bash -c "[[ '$outcomes' != *'!'* ]]"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
