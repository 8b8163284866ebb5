#!/usr/bin/env bash
# Passwords beside the accounts, as the tool's users ask for them: the
# default rules and their entropy, rules of their own, the secure source and
# --password-seed across threads and parts, private files, clear refusals.
# Usage: password_cli_test.sh CLI
set -uo pipefail
cli=$1
export LANGUAGE=en LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
run() {
    "$cli" "$@" >"$work/out" 2>"$work/err"
    status=$?
}
passwords() { cut -f2 "$work/out" | tr -d '\r'; }

# --- Lines: the account, a tab, the password, CR LF.
run -n 200 --seed 5 --password
check "--password: every line is the account, a tab, 16 characters and CR LF" \
    test "$status" = 0 -a "$(LC_ALL=C grep -c -P '^[\xB0-\xDA]{6}[0-9]{5}\t[A-Za-z0-9]{16}\r$' "$work/out")" = 200
check "the default rules: no look-alikes, a lower, an upper and a digit in each" \
    bash -c "! cut -f2 '$work/out' | grep -q '[0Oo1lI|5S2Z8B]' && test \$(cut -f2 '$work/out' | grep '[a-z]' | grep '[A-Z]' | grep -c '[0-9]') = 200"
check "the entropy of the rules on standard error, exactly" \
    grep -qx 'account-generator-cli: passwords: 90.01 bits of entropy each, under the rules given' "$work/err"
cut -f1 "$work/out" >"$work/accounts.1"
passwords >"$work/passwords.1"
run -n 200 --seed 5 --password
cut -f1 "$work/out" >"$work/accounts.2"
passwords >"$work/passwords.2"
check "the same --seed: the same accounts and other passwords (the secure source)" \
    bash -c "cmp -s '$work/accounts.1' '$work/accounts.2' && test \$(sort '$work/passwords.1' '$work/passwords.2' | uniq -d | wc -l) = 0"
"$cli" -q -n 200 --seed 5 >"$work/plain"
check "the accounts are those of the list without passwords" \
    bash -c "cmp -s <(cut -f1 '$work/out') <(tr -d '\r' <'$work/plain')"
run -q -n 3 --seed 5 --password
check "-q says nothing of the entropy" test "$status" = 0 -a ! -s "$work/err"

# --- --password-seed: the same passwords at the same places.
"$cli" -q -n 3000 --seed 9 --password --password-seed 77 -j 1 >"$work/whole"
"$cli" -q -n 3000 --seed 9 --password --password-seed 77 -j 2 >"$work/threads"
for part in 1 2 3; do "$cli" -q -n 3000 --seed 9 --password --password-seed 77 --shard "$part/3" -j 2; done >"$work/parts"
"$cli" -q -n 1000 --seed 9 --password --password-seed 77 --offset 2000 >"$work/offset"
check "--password-seed: the same bytes on one thread and on two" cmp -s "$work/whole" "$work/threads"
check "--password-seed: the parts of --shard are the whole list" cmp -s "$work/whole" "$work/parts"
check "--password-seed: --offset continues the passwords too" \
    bash -c "tail -n 1000 '$work/whole' | cmp -s - '$work/offset'"
run -n 2 --seed 9 --password --password-seed 77
check "--password-seed warns that anyone with the seed makes the passwords again" \
    grep -q 'use them for test fixtures only' "$work/err"
"$cli" -q -n 3000 --seed 9 --password --password-seed 78 >"$work/other"
check "another --password-seed: the same accounts, other passwords" \
    bash -c "cmp -s <(cut -f1 '$work/whole') <(cut -f1 '$work/other') && ! cmp -s '$work/whole' '$work/other'"
"$cli" -q -n 3000 --seed 9 --password --password-seed 77 --unique -j 2 >"$work/unique2"
"$cli" -q -n 3000 --seed 9 --password --password-seed 77 --unique -j 1 >"$work/unique1"
check "a unique list with passwords: the same bytes on one thread and on two" cmp -s "$work/unique1" "$work/unique2"

# --- Rules of the user's.
run -q -n 500 --seed 1 --password-rules 'minlength: 8; maxlength: 12; required: upper; required: [-_!]; allowed: digit; max-consecutive: 1'
check "--password-rules: lengths, required sets, allowed characters and runs kept" \
    bash -c "test $status = 0 && test \$(cut -f2 '$work/out' | tr -d '\r' | grep -cE '^[-_!A-Z0-9]{8,12}\$') = 500 &&
             test \$(cut -f2 '$work/out' | grep '[A-Z]' | grep -c '[-_!]') = 500 && ! cut -f2 '$work/out' | grep -qE '(.)\\1'"
run -n 3 --seed 1 --password-rules 'minlength: 2; maxlength: 2; allowed: [abc]' --encoding utf-8
check "the entropy of a small rule set: log2 9" grep -q 'passwords: 3.17 bits' "$work/err"
run -q -n 4 --seed 1 --password-rules 'minlength: 3; maxlength: 3; allowed: [汉字]' --encoding utf-8
check "Chinese characters in passwords, in the encoding of the list" \
    test "$(cut -f2 "$work/out" | tr -d '\r' | grep -cx '[汉字]\{3\}')" = 4
run -q -n 4 --seed 1 --password-rules 'minlength: 3; maxlength: 3; allowed: [汉字]'
check "... and in code page 936" test "$(iconv -f GBK -t UTF-8 "$work/out" | cut -f2 | tr -d '\r' | grep -cx '[汉字]\{3\}')" = 4

# --- Refusals: status 2, nothing written.
refused() {  # WHAT... : the run is refused with status 2 and the words WHAT
    local says=$1
    shift
    rm -f "$work/file"
    "$cli" "$@" -o "$work/file" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" = 2 ] && grep -qF -- "$says" "$work/err" && [ ! -e "$work/file" ]
}
check "an unknown rule word" refused "'length' is not a rule's name" --password-rules 'length: 8'
check "a class misspelt" refused "'lowercase' is not a class" --password-rules 'required: lowercase'
check "minlength above maxlength" refused 'minlength is above maxlength (9 > 8)' --password-rules 'minlength: 9; maxlength: 8'
check "rules that allow no password, with the reason" \
    refused 'they allow no password: 3 sets are required, more than the 2 characters' \
    --password-rules 'minlength: 2; maxlength: 2; required: [a]; required: [b]; required: [c]'
check "rules whose excluded characters leave nothing" \
    refused 'no character is left once the excluded ones are taken out' --password-rules 'required: [0O]; excluded: look-alikes'
check "rules whose excluded characters leave a required set empty" \
    refused 'required set 1 has no character left' --password-rules 'required: [0O]; allowed: lower; excluded: look-alikes'
check "rules that allow one password only" refused 'they allow only one password' \
    --password-rules 'minlength: 4; maxlength: 4; allowed: [x]'
check "max-consecutive that no password keeps" refused 'no password of the allowed lengths keeps max-consecutive' \
    --password-rules 'minlength: 3; maxlength: 3; allowed: [a]; max-consecutive: 2'
check "--password-seed without --password" refused '--password-seed needs --password' --password-seed 1

# --- Rows a spreadsheet opens: CSV (RFC 4180, read back by Python's csv),
# TSV, a header in the user's language, UTF-8 with a byte-order mark.
csv_rows() {  # FILE ENCODING: the rows as Python's csv reads them, one per line, fields joined by |
    /usr/bin/python3 -c 'import csv, sys
with open(sys.argv[1], newline="", encoding=sys.argv[2]) as f:
    for row in csv.reader(f):
        print("|".join(row))' "$@"
}
export -f csv_rows
"$cli" -q -n 300 --seed 3 -e utf-8 --format csv --pattern 'a[,"x]{2}' --domain 'q"x.cn' \
    --password-rules 'minlength: 4; maxlength: 6; allowed: [,"ab]' --password-seed 1 -o "$work/list.csv"
"$cli" -q -n 300 --seed 3 -e utf-8 --pattern 'a[,"x]{2}' --domain 'q"x.cn' \
    --password-rules 'minlength: 4; maxlength: 6; allowed: [,"ab]' --password-seed 1 -o "$work/list.lines"
check "csv: fields with commas and quotes read back as the accounts and passwords of the plain list" \
    bash -c "cmp -s <(csv_rows '$work/list.csv' utf-8) <(tr -d '\r' <'$work/list.lines' | tr '\t' '|')"
check "csv: CR LF ends every row, and a quote in a field is doubled" \
    bash -c "test \$(grep -c \$'\r\$' '$work/list.csv') = 300 && grep -q '\"\"' '$work/list.csv'"
"$cli" -q -n 5 --seed 3 --format csv --header --password -o "$work/gbk.csv"
LANGUAGE=zh_CN "$cli" -q -n 5 --seed 3 --format csv --header --password -o "$work/zh.csv"
check "--header: a first row in the user's language, in the list's encoding" \
    bash -c "test \"\$(csv_rows '$work/gbk.csv' gbk | sed -n 1p)\" = 'account|password' &&
             test \"\$(csv_rows '$work/zh.csv' gbk | sed -n 1p)\" = '账号|密码' && test \$(csv_rows '$work/zh.csv' gbk | wc -l) = 6"
"$cli" -q -n 5 --seed 3 --format tsv --header -e utf-8-bom -o "$work/bom.tsv"
check "utf-8-bom: EF BB BF first, then the header and the rows" \
    bash -c "head -c 3 '$work/bom.tsv' | od -An -tx1 | grep -q 'ef bb bf' && test \"\$(head -n 1 '$work/bom.tsv' | tail -c +4)\" = \$'account\r'"
for part in 1 2 3; do "$cli" -q -n 10 --seed 3 --format csv --header --shard "$part/3"; done >"$work/parts.csv"
"$cli" -q -n 10 --seed 3 --format csv --header >"$work/whole.csv"
check "--header with --shard: the parts joined have one header, as the whole list" cmp -s "$work/parts.csv" "$work/whole.csv"
"$cli" -q -n 100 --seed 3 --format csv -o "$work/plain.csv"
"$cli" -q -n 100 --seed 3 --format csv --verify "$work/plain.csv" >/dev/null 2>&1
check "--verify reads a CSV list back" test $? = 0
check "--format xlsx is not yet a format" refused "Valid formats are: lines, csv, tsv" --format xlsx
"$cli" -q -n 3 --seed 3 --header --verify "$work/plain.csv" >/dev/null 2>"$work/err"
check "--verify with --header is refused" bash -c "test $? = 2 && grep -q -- 'leave out --header' '$work/err'"

# --- Hashes for bulk import, each verified by another implementation:
# Python's crypt (libxcrypt) and argon2-cffi.
for method in yescrypt sha512crypt bcrypt argon2id; do
    "$cli" -q -n 6 --password --hash "$method" -j 2 --format csv -e utf-8 --header \
        --password-rules 'minlength: 6; maxlength: 8; allowed: lower, [汉,"]' -o "$work/$method.csv"
    check "--hash $method: a third field that is the hash of each password, each salt fresh" \
        /usr/bin/python3 -W ignore -c 'import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8")))
assert rows[0] == ["account", "password", "hash"] and len(rows) == 7, rows[0]
salts = set()
for account, password, hashed in rows[1:]:
    if hashed.startswith("$argon2id$"):
        import argon2
        assert argon2.PasswordHasher().verify(hashed, password)
    else:
        import crypt
        assert crypt.crypt(password, hashed) == hashed, (password, hashed)
    salts.add(hashed[:29] if hashed.startswith("$2b$") else hashed.rsplit("$", 1)[0])
assert len(salts) == 6' "$work/$method.csv"
done
check "--hash without --password" refused '--hash needs --password' --hash bcrypt
check "an unknown hash method" refused 'Valid methods are: yescrypt, sha512crypt, bcrypt, argon2id' --password --hash md5

# --- --verify of a list with passwords: the accounts exactly, each password
# under the rules, each hash its password's.
verify() {  # FILE ARGS...: sets status and err
    local file=$1
    shift
    "$cli" -q "$@" --verify "$file" >"$work/out" 2>"$work/err"
    status=$?
}
"$cli" -q -n 400 --seed 8 --password -j 2 -o "$work/v.txt"
verify "$work/v.txt" -n 400 --seed 8 --password
check "--verify: a list with passwords as described" \
    bash -c "test $status = 0 && grep -q '400 accounts checked, as described, with their passwords under the rules' '$work/out'"
"$cli" -q -n 30 --seed 8 --password --hash sha512crypt --format csv -e utf-8-bom -o "$work/v.csv"
verify "$work/v.csv" -n 30 --seed 8 --password --hash sha512crypt --format csv -e utf-8-bom
check "--verify: CSV with a byte-order mark and hashes, as described" test "$status" = 0
sed '5s/\t[^\r]*/\tlllllllllllllllL/' "$work/v.txt" >"$work/bad-password.txt"
verify "$work/bad-password.txt" -n 400 --seed 8 --password
check "--verify: a password that breaks the rules, by its line" \
    bash -c "test $status = 1 && grep -q 'the password on line 5 (account 5) breaks the rules' '$work/err'"
/usr/bin/python3 - "$work/v.csv" "$work/bad-hash.csv" <<'PY'
import sys
data = open(sys.argv[1], "rb").read().split(b"\r\n")
data[2] = data[2].rsplit(b",", 1)[0] + b"," + data[1].rsplit(b",", 1)[1]  # line 3 gets line 2's hash
open(sys.argv[2], "wb").write(b"\r\n".join(data))
PY
verify "$work/bad-hash.csv" -n 30 --seed 8 --password --hash sha512crypt --format csv -e utf-8-bom
check "--verify: a hash that is another password's, by its line" \
    bash -c "test $status = 1 && grep -q 'the hash on line 3 (account 3) is not the hash of its password' '$work/err'"
verify "$work/v.txt" -n 400 --seed 9 --password
check "--verify: another list's accounts" bash -c "test $status = 1 && grep -q 'differs from the list at account 1' '$work/err'"
head -n 100 "$work/v.txt" >"$work/short.txt"
verify "$work/short.txt" -n 400 --seed 8 --password
check "--verify: a short file" bash -c "test $status = 1 && grep -q 'is short: it ends after 100 of the 400 accounts' '$work/err'"
verify "$work/v.txt" -n 399 --seed 8 --password
check "--verify: a long file" bash -c "test $status = 1 && grep -q 'is long: it goes on after' '$work/err'"
verify "$work/v.csv" -n 30 --seed 8 --password --hash sha512crypt --format csv -e utf-8
check "--verify: a byte-order mark the list does not have" bash -c "test $status = 1 && grep -q 'U+FEFF' '$work/err'"
head -c 50000000 /dev/zero | tr '\0' 'x' >"$work/no-line-ends.txt"
/usr/bin/time -f %M -o "$work/peak" "$cli" -q -n 3 --seed 8 --password --verify "$work/no-line-ends.txt" >/dev/null 2>"$work/err"
status=$?
# (Under the address sanitizer the peak is its own, and not measured.)
libraries=$(ldd "$cli" 2>/dev/null)  # whole first: grep -q ending early would fail the pipe
peak_limit=65536
if grep -q libasan <<<"$libraries"; then peak_limit=99999999; fi
check "--verify: 50 MB without a line end is one wrong line, read in little memory" \
    bash -c "test $status = 1 && grep -q 'line 1 (account 1) has 1 field where the list has 2' '$work/err' &&
             test \$(tail -n 1 '$work/peak') -lt $peak_limit"
rm -f "$work/no-line-ends.txt"

# --- A file that holds passwords is its owner's alone.
(umask 0 && "$cli" -q -n 3 --password -o "$work/private.txt")
check "a new file with passwords: mode 0600 whatever the umask" test "$(stat -c %a "$work/private.txt")" = 600
printf 'old\r\n' >"$work/shared.txt"
chmod 644 "$work/shared.txt"
"$cli" -q -n 3 --password -o "$work/shared.txt"
check "an existing file keeps its mode" test "$(stat -c %a "$work/shared.txt")" = 644
(umask 0 && "$cli" -q -n 3 -o "$work/plain.txt")
check "a file without passwords is made as before (0666 under the umask)" test "$(stat -c %a "$work/plain.txt")" = 666

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
