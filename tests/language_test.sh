#!/usr/bin/env bash
# account-generator-cli in the user's language: the Chinese catalogue holds a
# translation for every message the sources mark, none fuzzy; zh_CN
# terminals in UTF-8, GBK and GB18030 get Chinese in their own bytes; the C
# locale, and LANGUAGE asking for English, keep today's English; and nothing
# but words changes: the same bytes of a list, the same exit statuses.
# Usage: language_test.sh CLI SOURCE_FOLDER
set -uo pipefail
cli=$1
source_folder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

# --- The catalogue against the sources.
xgettext --from-code=UTF-8 --language=C++ -k_ -kN_ -kP_:1,2 -o "$work/messages.pot" \
    "$source_folder"/src/cli/*.cpp "$source_folder"/src/export/write_failure.cpp
check "every message of the sources has its Chinese translation (msgcmp)" \
    msgcmp "$source_folder/po/zh_CN.po" "$work/messages.pot"
statistics=$(msgfmt --check --statistics -o /dev/null "$source_folder/po/zh_CN.po" 2>&1)
check "the catalogue is well formed, nothing untranslated or fuzzy ($statistics)" \
    bash -c "[[ '$statistics' == *'translated messages.' && '$statistics' != *untranslated* && '$statistics' != *fuzzy* ]]"

# --- The locales a Chinese user has, made here (no system change).
export LOCPATH="$work/locales"
mkdir -p "$LOCPATH"
for set in UTF-8 GBK GB18030; do localedef -i zh_CN -f "$set" "$LOCPATH/zh_CN.$set" 2>/dev/null; done
unset LANGUAGE LANG LC_MESSAGES
mkdir "$work/kept"
printf 'precious\n' >"$work/kept/list.txt"
# What each case runs, and a piece of what it says in Chinese and in English.
while IFS='|' read -r name arguments status chinese english; do
    for set in UTF-8 GBK GB18030; do
        # shellcheck disable=SC2086
        LC_ALL=zh_CN.$set "$cli" $arguments >"$work/out" 2>"$work/err"
        got=$?
        said=$(cat "$work/out" "$work/err" | iconv -f "$set" -t UTF-8 2>/dev/null)
        check "$name, zh_CN.$set: status $status, in Chinese, in the terminal's own bytes" \
            bash -c "test $got = $status && [[ \"\$1\" == *\"$chinese\"* ]]" _ "$said"
    done
    # shellcheck disable=SC2086
    LC_ALL=C "$cli" $arguments >"$work/out" 2>"$work/err"
    got=$?
    check "$name, the C locale: status $status, today's English" \
        bash -c "test $got = $status && cat '$work/out' '$work/err' | grep -qF -- \"$english\""
done <<CASES
--help|--help|0|用法：account-generator-cli [选项]...|Usage: account-generator-cli [OPTION]...
a refused count|--count 12x|2|--count 的数量无效：“12x”|invalid count for --count: '12x'
a refused shard|-s 1 --shard 5/4|2|--shard 的分片无效：“5/4”（I/N，均为整数，1 <= I <= N）|invalid shard for --shard: '5/4' (I/N, whole numbers, 1 <= I <= N)
a unique format too small|-u -s 1 --letters 1 --hanzi 0 --digits 0 -n 30|2|这种格式只有 26 个不同的账号，少于要求的 30 个|this format has only 26 different accounts, fewer than the 30 asked for
a missing folder|-n 5 -o $work/no/such/list.txt|1|无法写入 “$work/no/such/list.txt”：没有那个文件或目录|cannot write '$work/no/such/list.txt': No such file or directory
a write that fails|-n 5 -o $work/kept|1|无法写入 “$work/kept”：是一个目录|cannot write '$work/kept': Is a directory
a list that is not the one described|-s 1 -n 5 --verify $work/kept/list.txt|1|与列表在第 1 个账号处不同|differs from the list at account 1
CASES

# LANGUAGE, as gettext has it: it picks among the locale's languages, and
# the C locale ignores it.
LC_ALL=zh_CN.UTF-8 LANGUAGE=en "$cli" --count x 2>"$work/err"
check "LANGUAGE=en in a Chinese locale: English" grep -qF "invalid count for --count: 'x'" "$work/err"
LC_ALL=C LANGUAGE=zh_CN "$cli" --count x 2>"$work/err"
check "LANGUAGE=zh_CN in the C locale: English still" grep -qF "invalid count for --count: 'x'" "$work/err"
LANG=zh_CN.UTF-8 "$cli" --count x 2>"$work/err"
check "LANG=zh_CN.UTF-8: Chinese" grep -qF "数量无效" "$work/err"

# Only words change: a list's bytes and the statuses are the locale's no more.
for set in UTF-8 GBK GB18030; do
    LC_ALL=zh_CN.$set "$cli" -s 3 -n 2000 --letters 2 --domain example.cn -o "$work/list-$set.txt"
done
LC_ALL=C "$cli" -s 3 -n 2000 --letters 2 --domain example.cn -o "$work/list-C.txt"
check "the same list in every locale" \
    bash -c "cmp -s '$work/list-C.txt' '$work/list-UTF-8.txt' && cmp -s '$work/list-C.txt' '$work/list-GBK.txt' &&
        cmp -s '$work/list-C.txt' '$work/list-GB18030.txt'"
LC_ALL=zh_CN.UTF-8 "$cli" -s 3 -n 2000 --letters 2 --domain example.cn --verify "$work/list-C.txt" >"$work/out"
check "--verify's line in Chinese" grep -qF "核对了 2000 个账号，全部与描述相符" "$work/out"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
