#!/usr/bin/env bash
# cmake --install BUILD --prefix DIR puts the programs' manual pages and bash
# completion under DIR where man and bash-completion look for them:
#
#   install_test.sh BUILD MANDIR COMPLETIONDIR WHAT...
#
# MANDIR and COMPLETIONDIR are the install directories relative to the prefix;
# WHAT names what the build made: curview-render, curview (the viewer) and
# pages (the manual pages, when scdoc was found).
set -uo pipefail
export LC_ALL=C

build=$1
mandir=$2
completiondir=$3
shift 3
failed=0
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

# Reports one fault and marks the run failed.
fault() {
    echo "$*"
    failed=1
}

if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
    cat "$prefix.log"
    rm -f "$prefix.log"
    fault "cmake --install failed"
    exit 1
fi
rm -f "$prefix.log"

built() {
    local what
    for what in "${@:2}"; do [[ $what == "$1" ]] && return 0; done
    return 1
}

for program in curview curview-render; do
    built "$program" "$@" || continue
    script="$prefix/$completiondir/$program"
    if [[ ! -f $script ]]; then
        fault "no completion at $script"
    else
        # bash-completion's own loader, looking in the installed directory, finds the
        # script by the program's name, and the script completes that program.
        registered=$(BASH_COMPLETION_USER_DIR="$prefix/${completiondir%/completions}" XDG_DATA_DIRS=/nonexistent bash -c \
                     'source /usr/share/bash-completion/bash_completion; __load_completion "$1" && complete -p "$1"' \
                     bash "$program" 2>&1)
        [[ $registered == *" $program" ]] || fault "$script does not complete $program: $registered"
        grep -q '@CURVIEW_KEY_NAMES@' "$script" && fault "$script still holds the key names' placeholder"
    fi
    page="$prefix/$mandir/man1/$program.1.gz"
    if built pages "$@"; then
        if [[ ! -f $page ]]; then
            fault "no manual page at $page"
        elif ! gzip -t "$page"; then
            fault "$page is no gzip file"
        elif ! MANWIDTH=80 MANOPT='' man -l "$page" 2>&1 | grep -qx "NAME"; then
            fault "$page does not show as a manual page"
        fi
    elif [[ -e $page ]]; then
        fault "$page installed though the pages were not built"
    fi
done
built curview "$@" || [[ ! -e $prefix/$completiondir/curview ]] || fault "curview's completion installed without the viewer"
((failed == 0)) && echo "installed under $prefix: $(cd "$prefix" && find . -path "./$mandir/*" -o -path "./$completiondir/*" | sort | tr '\n' ' ')"
exit $failed
