# A Chinese Windows: wine takes its code pages from the locale (936 for
# zh_CN). chinese_locale makes zh_CN.UTF-8 in the scratch folder $work,
# without changing the system, and runs everything after it in that locale.
chinese_locale() {
    export LOCPATH="$work/locales"
    mkdir -p "$LOCPATH"
    localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8" 2>/dev/null
    export LANG=zh_CN.UTF-8
    unset LC_ALL LANGUAGE LC_MESSAGES
}
