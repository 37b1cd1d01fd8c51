#!/usr/bin/env bash
# The built manual pages render without a warning: man --warnings -l on each
# page given (the compressed pages as they are installed), at a fixed width and
# locale, must say nothing on standard error, end with status 0 and show the
# sections every page has; and its NAME line must be one that whatis and
# apropos read (lexgrog, as Debian's checks do). Skipped (77) when man is not
# installed.
set -uo pipefail

if ! command -v man >/dev/null; then
    echo "man (package man-db) is not installed: the pages cannot be checked"
    exit 77
fi

if (($# == 0)); then
    echo "no pages given"
    exit 1
fi
failed=0
for page in "$@"; do
    errors=$(mktemp)
    text=$(MANWIDTH=80 LC_ALL=C.UTF-8 MANOPT='' man --warnings -l "$page" 2>"$errors")
    status=$?
    if ((status != 0)); then
        echo "$page: man ended with status $status"
        failed=1
    fi
    if [[ -s $errors ]]; then
        echo "$page: man --warnings said:"
        cat "$errors"
        failed=1
    fi
    rm -f "$errors"
    name=$(basename "$page" .1.gz)
    whatis=$(lexgrog "$page" 2>&1)
    [[ $whatis == *": \"$name - "?*'"' ]] || { echo "$page: no whatis entry for $name: $whatis"; failed=1; }
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        if ! grep -qx "$section" <<<"$text"; then
            echo "$page: no $section section"
            failed=1
        fi
    done
done
((failed == 0)) && echo "${#@} pages render without warnings"
exit $failed
