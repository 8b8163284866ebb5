#!/usr/bin/env bash
# The manual pages read without a warning, and the manual page and the bash,
# zsh and fish completions know every option that --help names, and offer
# them. Usage: manuals_and_completions_test.sh CLI SOURCE_FOLDER
set -uo pipefail
cli=$1
source_folder=$2
man_folder="$source_folder/data/man"
completions="$source_folder/data/completions"
source "$(dirname "$0")/checks.sh"

for page in account-generator.1 account-generator-cli.1 zh_CN/account-generator.1 zh_CN/account-generator-cli.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man_folder/$page" 2>&1 >/dev/null)
    check "$page reads without a warning" test -z "$warnings"
    [ -z "$warnings" ] || echo "$warnings"
done

help=$("$cli" --help)
mapfile -t long < <(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
mapfile -t short < <(grep -oE -- '^  -[a-zA-Z],' <<<"$help" | tr -d ' ,')
check "--help names the options (${#long[@]} long, ${#short[@]} short)" test "${#long[@]}" -ge 15 -a "${#short[@]}" -ge 9
for option in "${long[@]}" "${short[@]}"; do
    roff=${option//-/\\-}
    missing=""
    grep -qF -- "$roff" "$man_folder/account-generator-cli.1" || missing+=" manual"
    grep -qF -- "$roff" "$man_folder/zh_CN/account-generator-cli.1" || missing+=" Chinese manual"
    grep -qw -- "$option" "$completions/account-generator-cli.bash" || missing+=" bash"
    grep -qF -- "${option}" "$completions/_account-generator-cli" || missing+=" zsh"
    if [[ $option == --* ]]; then
        grep -qE -- "-l ${option#--}( |$)" "$completions/account-generator-cli.fish" || missing+=" fish"
    else
        grep -qE -- "-s ${option#-}( |$)" "$completions/account-generator-cli.fish" || missing+=" fish"
    fi
    check "$option is in the manual page and every completion" test -z "$missing"
    [ -z "$missing" ] || echo "  missing from:$missing"
done

# bash, as it completes at a prompt.
complete_bash() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));
             _account_generator_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$completions/account-generator-cli.bash" "$@"
}
check "bash completes --enc to --encoding" grep -qx -- --encoding <(complete_bash account-generator-cli --enc)
check "bash offers the encodings after -e" \
    test "$(complete_bash account-generator-cli -e u | sort | tr '\n' ' ')" = "utf-8 utf-8-bom utf8 "

# fish, as it completes at a prompt.
complete_fish() { fish -c "source '$completions/account-generator-cli.fish'; complete -C '$1'"; }
check "fish completes --uni to --unique" grep -q -- '^--unique' <(complete_fish "account-generator-cli --uni")
check "fish offers the encodings after --encoding" grep -qx 'gbk.*' <(complete_fish "account-generator-cli --encoding ")

# zsh: the function loads into the completion system.
check "zsh reads the completion" zsh -n "$completions/_account-generator-cli"
# +X loads the definition now, so a missing or broken file fails here.
check "zsh's completion system loads it" zsh -f -c "fpath=('$completions' \$fpath); autoload -Uz compinit && compinit -u -D &&
    autoload -Uz +X _account-generator-cli"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
