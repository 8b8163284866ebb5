#!/usr/bin/env bash
# account-generator-cli --pattern as its users meet it: the three counts are
# the pattern [a-z]{L}\h{H}\d{D}, byte for byte, in every mode; other
# patterns keep their known lists; every line matches its pattern, read by
# an independent matcher (Python's re); a small pattern is listed whole and
# exactly under --unique, one more refused; and every bad pattern gets its
# message, with where, and status 2. Usage: pattern_test.sh CLI
set -uo pipefail
cli=$1
export LANGUAGE=en
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

# --- The counts are their pattern, in every mode.
modes=("-s 5" "-u -s 5" "-s 5 --offset 1000" "-u -s 5 --offset 3 --shard 2/3" "-s 5 -j 3" "-u -s 5 -j 3"
    "-s 5 --domain 例子.cn -e utf-8" "-u -s 5 -e utf-8")
while read -r letters hanzi digits; do
    pattern="[a-z]{$letters}\\h{$hanzi}\\d{$digits}"
    for mode in "${modes[@]}"; do
        # shellcheck disable=SC2086
        "$cli" $mode -n 3000 --letters "$letters" --hanzi "$hanzi" --digits "$digits" -o "$work/counts" 2>&1
        # shellcheck disable=SC2086
        "$cli" $mode -n 3000 --pattern "$pattern" -o "$work/pattern" 2>&1
        check "$pattern is --letters $letters --hanzi $hanzi --digits $digits ($mode)" \
            bash -c "test -s '$work/counts' && cmp -s '$work/counts' '$work/pattern'"
    done
done <<'COUNTS'
3 2 4
0 3 5
5 0 0
0 0 7
2 1 0
COUNTS

# --- Known lists: a seed's list of a pattern never changes between versions.
"$cli" -s 1 -n 3 -p 'qa_[A-Z]{2}-\d{2,4}@[张王李]' -e utf-8 >"$work/out"
check "a plain pattern's known list" \
    cmp -s "$work/out" <(printf 'qa_PH-3535@王\r\nqa_GH-74@王\r\nqa_TH-38@李\r\n')
"$cli" -u -s 1 -n 3 -p 'qa_[A-Z]{2}-\d{2,4}' >"$work/out"
check "a unique pattern's known list" cmp -s "$work/out" <(printf 'qa_BB-8308\r\nqa_DW-9679\r\nqa_SF-654\r\n')
"$cli" -s 5 -n 2 -p 'qa_[a-z]{3}\d{2,4}' >"$work/out"
check "the README's example list" cmp -s "$work/out" <(printf 'qa_cpj671\r\nqa_rrt4503\r\n')

# --- Every line matches its pattern, read by Python's re; under --unique,
# every line once.
while IFS='|' read -r modes count pattern regex; do
    for mode in $modes; do
        rm -f "$work/out"
        "$cli" "${mode//,/ }" -s 9 -n "$count" -p "$pattern" -e utf-8 -o "$work/out"
        check "every line of $pattern matches ($mode)" /usr/bin/python3 - "$work/out" "$regex" "$count" "$mode" <<'PY'
import re, sys
lines = open(sys.argv[1], "rb").read().decode("utf-8").split("\r\n")
count = int(sys.argv[3])
assert lines[-1] == "" and len(lines) == count + 1, len(lines)
rule = re.compile(sys.argv[2])
bad = [line for line in lines[:-1] if not rule.fullmatch(line)]
assert not bad, bad[:3]
assert sys.argv[4] != "-u" or len(set(lines[:-1])) == count
PY
    done
done <<'PATTERNS'
-q -u|17576|qa_[a-z]{3}|qa_[a-z]{3}
-q -u|20000|[A-Z0-9_]{2,6}|[A-Z0-9_]{2,6}
-q -u|20000|[张王李赵]\h{1,2}\d{3}|[张王李赵][\u4e00-\u9fff]{1,2}[0-9]{3}
-q|20000|user\d{0,5}x?|user[0-9]{0,5}x?
-q -u|1|\[\{a\}\]\\|\[\{a\}\]\\
PATTERNS

# --- A small pattern's accounts, exactly, under --unique.
"$cli" -u -s 4 -n 30 -p '[abc]\d' >"$work/out"
check "--unique lists [abc]\\d whole: 30 different accounts" \
    test "$(sort -u "$work/out" | wc -l)" = 30 -a "$(wc -l <"$work/out")" = 30
"$cli" -u -s 4 -n 31 -p '[abc]\d' >"$work/out" 2>"$work/err"
check "one more is refused at once, naming the number" \
    bash -c "test $? = 2 && test ! -s '$work/out' && grep -q 'this format has only 30 different accounts' '$work/err'"
"$cli" -u -s 4 -n 7 -p 'x[ab]{0,2}' -e utf-8 | tr -d '\r' | sort >"$work/out"
check "a pattern of varying length: its whole space, each length" \
    cmp -s "$work/out" <(printf '%s\n' x xa xaa xab xb xba xbb)
"$cli" -u -s 4 -n 8 -p 'x[ab]{0,2}' 2>"$work/err" >/dev/null
check "... and one more refused" grep -q 'only 7 different accounts' "$work/err"
"$cli" -u -s 4 -n 2 -p 'x' 2>"$work/err" >/dev/null
check "a format of one account says so in the singular" \
    grep -qx 'account-generator-cli: --unique: this format has only 1 different account, fewer than the 2 asked for' "$work/err"
"$cli" -u -s 4 -n 8 -p 'x[ab]{0,2}' --offset 0 2>"$work/err" >/dev/null
check "an --offset of 0 is no offset in the message" \
    grep -qx 'account-generator-cli: --unique: this format has only 7 different accounts, fewer than the 8 asked for' "$work/err"

# --- A pattern's memory and time grow with its different classes, not with
# how often one is written: twenty thousand \h (which took 740 MB when each
# copy had its own table), and a class of most of Unicode, within a limit
# far above what they need. (The address sanitizer reserves terabytes of
# address space: under it no limit can be set.)
libraries=$(ldd "$cli" 2>/dev/null)  # whole first: grep -q ending early would fail the pipe
if grep -q libasan <<<"$libraries"; then
    echo "skip - a pattern's memory: this build is under the address sanitizer"
else
    many=$(printf '\\h%.0s' $(seq 20000))
    written=$(printf '[\\h]%.0s' $(seq 20000))
    for case in "\\h written 20000 times|$many" "[\\h] written 20000 times|$written" \
        "one class of most of Unicode|[ -~¡-\\u2027\\u202a-\\U0010FFFF]"; do
        IFS='|' read -r name pattern <<<"$case"
        pattern=$(printf "$pattern")
        (ulimit -v 300000; exec "$cli" -q -s 1 -n 1 -e utf-8 -p "$pattern" >"$work/out" 2>"$work/err")
        check "$name: made within 300 MB" test "$?" = 0 -a "$(wc -c <"$work/out")" -ge 4
    done
fi

# --- Everything else works with it: -j, offsets and shards, --verify.
"$cli" -u -s 2 -n 100000 -p 'id-\d{1,6}[a-z]' -j 1 -o "$work/one"
"$cli" -u -s 2 -n 100000 -p 'id-\d{1,6}[a-z]' -j 3 -o "$work/many" 2>/dev/null
check "lines of varying length on three threads: the bytes of one" cmp -s "$work/one" "$work/many"
for part in 1 2 3; do "$cli" -u -s 2 -n 100000 -p 'id-\d{1,6}[a-z]' --shard "$part/3"; done >"$work/parts" 2>/dev/null
check "... and in three shards" cmp -s "$work/one" "$work/parts"
"$cli" -u -s 2 -n 100000 -p 'id-\d{1,6}[a-z]' --verify "$work/one" >"$work/out"
check "--verify of lines of varying length" grep -q '100000 accounts checked' "$work/out"
head -c 500000 "$work/one" >"$work/cut"
printf 'id-X\r\n' >>"$work/cut"
"$cli" -u -s 2 -n 100000 -p 'id-\d{1,6}[a-z]' --verify "$work/cut" 2>"$work/err"
line=$(($(head -c 500000 "$work/one" | tr -cd '\n' | wc -c) + 1))
check "--verify names the account where lines of varying length part" \
    grep -q "differs from the list at account $line (line $line of the file)" "$work/err"

# --- Refusals: status 2, the message says what and where.
while IFS='|' read -r pattern message; do
    "$cli" -n 3 -p "$pattern" >"$work/out" 2>"$work/err"
    status=$?
    check "refused: '$pattern'" \
        bash -c "test $status = 2 && test ! -s '$work/out' && grep -qF -- \"$message\" '$work/err'"
done <<'BAD'
ab[cd|at character 3: the class that starts here has no ]
x{3|at character 2: the count that starts here has no }
a[]|at character 2: the class that starts here is empty
[z-a]|at character 2: the range that starts here goes backwards
x{5,2}|at character 2: the count that starts here is {m,n} with m more than n
{2}x|at character 1: a count ({n}, {m,n} or ?) comes once
(ab)|at character 1: '(' is not supported here
a*|at character 2: '*' is not supported here
\w|at character 2: \w means nothing
a[\d-z]|at character 3: a range cannot start or end with \d or \h
a[a-\d]|at character 3: a range cannot start or end with \d or \h
a[x-\h]|at character 3: a range cannot start or end with \d or \h
|at character 1: the pattern is empty
\h{2147483647}\d{2147483647}[a-z]{2147483647}x|at character 46: from here on an account would have more than 6442450941 characters
BAD
"$cli" -n 3 -p 'ä\d' >"$work/out" 2>"$work/err"
check "a character GBK cannot hold: refused before any output, named" \
    bash -c "test $? = 2 && test ! -s '$work/out' && grep -qF 'at character 1: “ä”(U+00E4) has no code in GBK' '$work/err'"
"$cli" -n 3 -p 'ä\d' -e utf-8 >"$work/out"
check "... and taken in UTF-8" test "$(LC_ALL=C grep -c $'^ä[0-9]\r$' "$work/out")" = 3
# Inside a class, the character itself is named where it is written, and a
# range by where it starts.
for case in 'abcdefg[xyzä]|12' 'ab[cd][x-zä-ö]|11'; do
    "$cli" -n 3 -p "${case%|*}" 2>"$work/err" >/dev/null
    check "a character GBK cannot hold in a class '${case%|*}': named at character ${case#*|}" \
        grep -qF "at character ${case#*|}: “ä”(U+00E4) has no code in GBK" "$work/err"
done
# A hyphen first or last, or escaped, is the character itself beside \d.
"$cli" -u -s 1 -n 11 -p '[\d-]' -e utf-8 | tr -d '\r' | sort >"$work/out"
check "[\d-] is the ten digits and '-'" test "$(tr -d '\n' <"$work/out")" = "-0123456789"
"$cli" -u -s 1 -n 11 -p '[-\d\-]' -e utf-8 | tr -d '\r' | sort >"$work/out"
check "[-\d\-] too" test "$(tr -d '\n' <"$work/out")" = "-0123456789"
"$cli" -n 3 -p 'a' --letters 2 2>"$work/err"
check "--pattern with a count: refused" bash -c "test $? = 2 && grep -q 'cannot go with --letters' '$work/err'"
"$cli" -u -n 3 -p 'a?b?' 2>"$work/err"
check "--unique with two parts of varying length: refused, with where" \
    bash -c "test $? = 2 && grep -q 'varies in length at characters 1 and 3' '$work/err'"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
