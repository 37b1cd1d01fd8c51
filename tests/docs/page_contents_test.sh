#!/usr/bin/env bash
# The manual pages say what the programs do, checked against the programs:
#
#   page_contents_test.sh options MANDIR MAKE_COMPLETION PROGRAM...
#       every option that PROGRAM --help lists is an entry of OPTIONS in
#       MANDIR/PROGRAM.1.gz, and every option entry there is one the program
#       takes and its --help lists; each row of the option table that PROGRAM
#       takes has an entry there whose head is the row's, value name and all
#       (MAKE_COMPLETION --heads), and every entry's head is a row's of the
#       table (curview-render's page tells of --follow, curview's);
#   page_contents_test.sh statuses MANDIR PROCESS_H
#       every exit status named in PROCESS_H is an entry of EXIT STATUS in
#       curview-render(1), and in curview(1) unless it is curview-render's
#       alone; every entry there is a status PROCESS_H names;
#   page_contents_test.sh keys MANDIR MAKE_COMPLETION
#       the key names of curview-render's key table (make_completion
#       --key-names) are exactly the entries of KEYS in curview-render(1).
#   page_contents_test.sh examples MANDIR RENDER SOURCE_DIR
#       every example of EXAMPLES in both pages runs: curview-render's as
#       written, curview's that read a file through curview-render with
#       -o added (the same program without a window), each in a scratch
#       directory holding SOURCE_DIR's examples/, ending with status 0 and
#       writing its PNG.
#
# Skipped (77) when man is not installed.
set -uo pipefail
source "$(dirname "$0")/doc_checks.sh"

if ! command -v man >/dev/null; then
    echo "man (package man-db) is not installed: the pages cannot be checked"
    exit 77
fi

mode=$1
mandir=$2
shift 2
failed=0

# Reports one fault and marks the run failed.
fault() {
    echo "$*"
    failed=1
}

case $mode in
options)
    make_completion=$1
    shift
    (($# > 0)) || fault "no programs given"
    every_head=$("$make_completion" --heads curview; "$make_completion" --heads curview-render)
    for program in "$@"; do
        name=$(basename "$program")
        page="$mandir/$name.1.gz"
        tags=$(page_text "$page" | section_tags OPTIONS)
        documented=$(dash_words <<<"$tags")
        [[ -n $documented ]] || fault "$page: no option entries in OPTIONS"
        heads=$("$make_completion" --heads "$name")
        [[ -n $heads ]] || fault "$make_completion --heads $name gave no heads"
        while read -r head; do
            grep -qxF -- "$head" <<<"$tags" || fault "$name: the table's '$head' is no entry of OPTIONS in $page"
        done <<<"$heads"
        while read -r tag; do
            grep -qxF -- "$tag" <<<"$every_head" || fault "$name: $page has an entry '$tag', which is no row of the option table"
        done <<<"$tags"
        listed=$(help_options "$program") || fault "$name --help failed"
        [[ -n $listed ]] || fault "$name --help lists no option"
        for option in $listed; do
            grep -qxF -- "$option" <<<"$documented" || fault "$name: $option is in --help but no entry of OPTIONS in $page"
        done
        for option in $documented; do
            option_unknown "$program" "$option" && fault "$name: $page has an entry for $option, which $name does not know"
            grep -qxF -- "$option" <<<"$listed" || fault "$name: $page has an entry for $option, which $name --help does not list"
        done
        echo "$name: $(wc -l <<<"$heads") rows of the table, $(wc -w <<<"$listed") options of --help and $(wc -w <<<"$documented") option entries checked"
    done
    ;;
statuses)
    header=$1
    # "constexpr int NameStatus = 5;  // curview-render: ..." -> "5 curview-render:"
    named=$(sed -nE 's|^constexpr int [A-Za-z]+Status = ([0-9]+);[[:space:]]*//[[:space:]]*([^[:space:]]*).*|\1 \2|p' "$header")
    [[ -n $named ]] || fault "$header: no exit statuses found"
    for program in curview curview-render; do
        page="$mandir/$program.1.gz"
        entries=$(page_text "$page" | section_tags "EXIT STATUS" | tag_words)
        [[ -n $entries ]] || fault "$page: no entries in EXIT STATUS"
        while read -r status owner; do
            [[ $program == curview && $owner == curview-render: ]] && continue
            grep -qxF "$status" <<<"$entries" || fault "$page: exit status $status ($header) has no entry in EXIT STATUS"
        done <<<"$named"
        for entry in $entries; do
            grep -q "^$entry " <<<"$named" || fault "$page: EXIT STATUS has an entry $entry, which $header does not name"
        done
    done
    echo "$(wc -l <<<"$named") named exit statuses checked against both pages"
    ;;
keys)
    names=$("$1" --key-names | sort -u)
    [[ -n $names ]] || fault "$1 --key-names gave no names"
    page="$mandir/curview-render.1.gz"
    entries=$(page_text "$page" | section_tags KEYS | tag_words)
    for key in $names; do
        grep -qxF "$key" <<<"$entries" || fault "$page: key name $key has no entry in KEYS"
    done
    for entry in $entries; do
        grep -qxF "$entry" <<<"$names" || fault "$page: KEYS has an entry $entry, which is no key name"
    done
    echo "$(wc -l <<<"$names") key names checked"
    ;;
examples)
    render=$1
    sources=$2
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    ln -s "$sources/examples" "$scratch/examples"
    count=0
    for program in curview curview-render; do
        page="$mandir/$program.1.gz"
        # The example lines: those of EXAMPLES that start with the program's name.
        examples=$(page_text "$page" | awk '/^[A-Z][A-Z ]*$/ { inside = ($0 == "EXAMPLES"); next }
                                             inside { sub(/^ +/, ""); print }' | grep -E "^$program ")
        [[ -n $examples ]] || fault "$page: no examples"
        while read -r line; do
            # A pipe or --follow cannot be run without a window; the others read a file.
            [[ $program == curview && ($line == *"|"* || $line == *--follow*) ]] && continue
            # The words as the shell passes them, quotes removed (the page's own text).
            eval "words=(${line#"$program" })"
            [[ $program == curview ]] && words+=(-o example.png)
            rm -f "$scratch"/*.png
            output=$(cd "$scratch" && "$render" "${words[@]}" 2>&1)
            status=$?
            ((status == 0)) || fault "$page: '$line' ended with status $status: $output"
            compgen -G "$scratch/*.png" >/dev/null || fault "$page: '$line' wrote no PNG"
            ((count++))
        done <<<"$examples"
    done
    echo "$count examples run"
    ;;
*)
    fault "unknown mode $mode"
    ;;
esac
exit $failed
