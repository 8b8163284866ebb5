# bash completion for account-generator-cli

_account_generator_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
    -e | --encoding)
        mapfile -t COMPREPLY < <(compgen -W 'gbk cp936 windows-936 utf-8 utf8 utf-8-bom' -- "$cur")
        return
        ;;
    --hash)
        mapfile -t COMPREPLY < <(compgen -W 'yescrypt sha512crypt bcrypt argon2id' -- "$cur")
        return
        ;;
    --format)
        mapfile -t COMPREPLY < <(compgen -W 'lines csv tsv' -- "$cur")
        return
        ;;
    -o | --output | --verify)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    --password-rules)
        mapfile -t COMPREPLY < <(compgen -W "'minlength: 16; maxlength: 16; required: lower; required: upper; required: digit; excluded: look-alikes'" -- "$cur")
        return
        ;;
    --letters | --hanzi | --digits | -p | --pattern | -n | --count | -s | --seed | --domain | --offset | --shard | -j | --jobs | --password-seed)
        return  # a number, a pattern or a domain: nothing to offer
        ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--letters --hanzi --digits -p --pattern -n --count --domain -o --output
            -e --encoding -s --seed -u --unique --offset --shard -j --jobs --verify --password --password-rules
            --password-seed --hash --format --header -q --quiet -h --help -V --version' -- "$cur")
    fi
}
complete -F _account_generator_cli account-generator-cli
