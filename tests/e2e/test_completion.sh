# The bash completion as bash runs it on Tab: the commands, a command's options and an
# option's values, all as the program's own --help lists them.
set -u
program=$1 data=$2
completion="$data/../packaging/brixo95.bash-completion"
fail() { echo "FAIL: $*"; exit 1; }
[ -f /usr/share/bash-completion/bash_completion ] || fail "bash-completion is not installed"

# complete_words "brixo95 calc --f": what Tab offers for the last word.
complete_words() {
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        line="$3 ${2#brixo95 }"
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line COMP_POINT=${#line}
        _brixo95 brixo95 "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort
    ' complete "$completion" "$1" "$program"
}

expect() {  # expect "<line>" <word>...: each word is offered
    local offered word
    offered=$(complete_words "$1")
    for word in "${@:2}"; do
        grep -qx -- "$word" <<<"$offered" || fail "'$1<Tab>' does not offer $word; it offers: $(tr '\n' ' ' <<<"$offered")"
    done
}

# Every command the program lists, and nothing else for a bare Tab.
commands=$("$program" --help | awk '/^Subcommands:/ { inside = 1; next } inside && /^  [^ ]/ { print $1 } inside && /^[^ ]/ { inside = 0 }' | sort)
[ -n "$commands" ] || fail "brixo95 --help lists no commands"
[ "$(complete_words "brixo95 ")" = "$commands" ] || fail "'brixo95 <Tab>' offers $(complete_words "brixo95 ")"
expect "brixo95 --" --init --version --help --pdf
expect "brixo95 calc --" --stamm --format --euro --help
expect "brixo95 calc --f" --format
expect "brixo95 calc --format " csv jsonl
expect "brixo95 income-tax --" --splitting --format
expect "brixo95 pdf -" -o --form-lines
# Where a file goes, the files of the folder and - for standard input.
cd "$(mktemp -d)" && touch staff.csv
expect "brixo95 calc " staff.csv -
expect "brixo95 calc --stamm " staff.csv -
expect "brixo95 calc --euro " staff.csv -
[ -z "$(complete_words "brixo95 table 9 ")" ] || fail "'brixo95 table 9 <Tab>' offers files"
rm -rf "$PWD"
echo "PASS: bash completion of $(wc -l <<<"$commands") commands, their options and values"
