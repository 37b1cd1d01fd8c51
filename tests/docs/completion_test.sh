#!/usr/bin/env bash
# The bash completion of curview and curview-render, run under bash with
# bash-completion loaded, as the shell runs it: COMP_WORDS, COMP_CWORD,
# COMP_LINE and COMP_POINT set, the program's function called, COMPREPLY read.
#
#   completion_test.sh options COMPLETION MAKE_COMPLETION PROGRAM...
#       after "PROGRAM -" the completion offers exactly the options of the
#       option table that PROGRAM takes (MAKE_COMPLETION --options), which are
#       those of PROGRAM --help but the ones the program refuses; and only
#       options the program knows;
#   completion_test.sh keys COMPLETION MAKE_COMPLETION RENDER
#       after curview-render's data file it offers exactly the key names of
#       the renderer's key table (make_completion --key-names), which are
#       those that RENDER --help lists;
#   completion_test.sh cases COMPLETION
#       the table of cases below, in a scratch directory of files.
set -uo pipefail
export LC_ALL=C
source "$(dirname "$0")/doc_checks.sh"

mode=$1
completion=$2
shift 2
failed=0

if [[ ! -r /usr/share/bash-completion/bash_completion ]]; then
    echo "bash-completion is not installed: the completion cannot be run"
    exit 77
fi
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$completion"

# Reports one fault and marks the run failed.
fault() {
    echo "$*"
    failed=1
}

# Prints, sorted and one a line, what completing the last of the words offers,
# in the shell's own settings (no nounset); anything the completion writes on
# standard error is printed too, marked, so that no case can pass on a
# completion that failed. A word "=" joins its neighbours without blanks, as
# the shell splits --format=csv into three words.
complete_words() {
    set +u
    local -a COMP_WORDS=("$@")
    local COMP_CWORD=$(($# - 1)) COMP_LINE="" COMP_POINT k
    local -a COMPREPLY=()
    for ((k = 0; k < $#; k++)); do
        if ((k > 0)) && [[ ${COMP_WORDS[k]} != = && ${COMP_WORDS[k - 1]} != = ]]; then
            COMP_LINE+=" "
        fi
        COMP_LINE+=${COMP_WORDS[k]}
    done
    COMP_POINT=${#COMP_LINE}
    local function
    function=$(complete -p "$1" 2>/dev/null | sed -nE 's/.*-F ([^ ]+) .*/\1/p')
    if [[ -z $function ]]; then
        echo "(no completion for $1)"
        return
    fi
    local errors
    errors=$(mktemp)
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>"$errors"
    ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort
    [[ -s $errors ]] && echo "(standard error: $(<"$errors"))"
    rm -f "$errors"
}

case $mode in
options)
    make_completion=$1
    shift
    (($# > 0)) || fault "no programs given"
    for program in "$@"; do
        name=$(basename "$program")
        offered=$(complete_words "$name" -)
        [[ -n $offered ]] || fault "$name -: nothing offered"
        table=$("$make_completion" --options "$name" | sort)
        [[ -n $table ]] || fault "$make_completion --options $name gave no options"
        if [[ $offered != "$table" ]]; then
            fault "$name: the options offered differ from those of the option table:"
            diff <(echo "$table") <(echo "$offered")
        fi
        for option in $table; do
            help_options "$program" | grep -qxF -- "$option" || fault "$name: $option is in the option table but not in --help"
        done
        for option in $(help_options "$program"); do
            if option_refused "$program" "$option"; then
                grep -qxF -- "$option" <<<"$offered" && fault "$name: $option is offered, but $name refuses it"
                grep -qxF -- "$option" <<<"$table" && fault "$name: $option is the table's for $name, but $name refuses it"
            else
                grep -qxF -- "$option" <<<"$offered" || fault "$name: $option is in --help but not offered"
                grep -qxF -- "$option" <<<"$table" || fault "$name: $option is in --help but not the table's for $name"
            fi
        done
        for option in $offered; do
            option_unknown "$program" "$option" && fault "$name: $option is offered, but $name does not know it"
        done
        echo "$name: $(wc -l <<<"$offered") offered options checked"
    done
    ;;
keys)
    names=$("$1" --key-names | sort)
    [[ -n $names ]] || fault "$1 --key-names gave no names"
    # The indented lines after "KEY names": names separated by commas, "F1 ... F10" a run.
    listed=$("$2" --help | awk '/^KEY names/ { inside = 1; next } inside && /^  / { print; next } { inside = 0 }' |
             tr ',' '\n' | sed -E 's/^ +//; s/ +$//; /^$/d' |
             while read -r item; do
                 if [[ $item =~ ^([A-Za-z]+)([0-9]+)\ \.\.\.\ ([A-Za-z]+)([0-9]+)$ && ${BASH_REMATCH[1]} == "${BASH_REMATCH[3]}" ]]; then
                     for ((n = BASH_REMATCH[2]; n <= BASH_REMATCH[4]; n++)); do echo "${BASH_REMATCH[1]}$n"; done
                 else
                     echo "$item"
                 fi
             done | sort)
    if [[ $listed != "$names" ]]; then
        fault "the key names $(basename "$2") --help lists differ from its key table:"
        diff <(echo "$names") <(echo "$listed")
    fi
    offered=$(complete_words curview-render -o out.png data.dat F8 "")
    if [[ $offered != "$names" ]]; then
        fault "key names offered after the data file differ from the key table:"
        diff <(echo "$names") <(echo "$offered")
    fi
    # Each name from its first letter in lower case: the program takes names in any case.
    for key in $names; do
        prefix=${key:0:1}
        grep -qxF "$key" <<<"$(complete_words curview-render data.dat "${prefix,,}")" ||
            fault "$key not offered for the prefix ${prefix,,}"
    done
    echo "$(wc -l <<<"$names") key names checked"
    ;;
cases)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cd "$scratch" || exit 1
    mkdir plots
    touch pump.dat rain.csv TIDE.TXT wide.tsv narrow.tab notes.md run.sh picture.png
    # A case: the offers expected (one a line, sorted; empty for none), then the words.
    count=0
    run_case() {
        local expected=$1
        shift
        local got
        got=$(complete_words "$@")
        ((count++))
        [[ $got == "$expected" ]] || fault "$(printf '%q ' "$@"): offered [${got//$'\n'/ }], wanted [${expected//$'\n'/ }]"
    }
    data_files=$'TIDE.TXT\nnarrow.tab\nplots\npump.dat\nrain.csv\nwide.tsv'
    keys_f=$'F1\nF10\nF2\nF3\nF4\nF5\nF6\nF7\nF8\nF9'
    run_case $'--follow\n--format'          curview --f
    run_case '--last'                       curview --la
    run_case $'--last\n--log'               curview --l
    run_case '--log'                        curview --lo
    run_case ''                             curview --log ""
    run_case $'--title'                     curview --tit
    run_case $'csv\nnative\ntable\ntsv'     curview -f ""
    run_case 'csv'                          curview -f c
    run_case $'table\ntsv'                  curview --format t
    run_case $'table\ntsv'                  curview --format = t
    run_case ''                             curview --title ""
    run_case ''                             curview -x ""
    run_case ''                             curview --last ""
    run_case "$data_files"                  curview ""
    run_case 'pump.dat'                     curview pu
    run_case 'plots'                        curview pl
    run_case "$data_files"                  curview -x 2 -y 3,4 ""
    run_case "$data_files"                  curview -fcsv --index ""
    run_case "$data_files"                  curview --format=csv ""
    run_case "$data_files"                  curview --format = csv ""
    run_case "$data_files"                  curview -- ""
    run_case ''                             curview pump.dat ""
    run_case ''                             curview pump.dat -f ""
    run_case ''                             curview - ""
    run_case ''                             curview --help ""
    run_case '--format'                     curview-render --fo
    run_case ''                             curview-render --fol
    render_options=$'--axes\n--by\n--format\n--help\n--index\n--last\n--log\n--query\n--scale\n--table\n--time-format\n--title\n--utc\n--version\n--where\n--xlabel\n--ylabel\n-V\n-d\n-f\n-h\n-o\n-x\n-y'
    run_case "$render_options"              curview-render -
    run_case "${render_options/$'\n-o'/}"    curview-render -o out.png -
    run_case "${render_options/$'\n-o'/}"    curview-render --index -o out.png -f csv -
    run_case $'csv\nnative\ntable\ntsv'     curview-render -o out.png -f ""
    run_case "$data_files"                  curview-render -o out.png ""
    run_case "$data_files"                  curview-render --index -o out.png --title "A b" ""
    run_case $'picture.png\nplots'          curview-render pump.dat F8 -o ""
    run_case $'picture.png\nplots'          curview-render -o ""
    run_case "$keys_f"                      curview-render -o out.png pump.dat F
    run_case "$keys_f"                      curview-render pump.dat F8 F
    run_case 'Backspace'                    curview-render -o out.png pump.dat b
    run_case 'Enter'                        curview-render pump.dat EN
    run_case $'Enter\nEsc'                  curview-render pump.dat e
    run_case 'Up'                           curview-render -f csv pump.dat u
    run_case 'Up'                           curview-render -fcsv pump.dat u
    run_case 'Up'                           curview-render --format=csv pump.dat u
    run_case 'Up'                           curview-render -- -o out.png pump.dat u
    run_case 'H'                            curview-render - h
    run_case ''                             curview-render pump.dat 2.5
    run_case $'--help\n-o'                  curview-render pump.dat F8 -
    run_case '--help'                       curview-render -o out.png pump.dat -
    echo "$count cases run"
    ;;
*)
    fault "unknown mode $mode"
    ;;
esac
exit $failed
