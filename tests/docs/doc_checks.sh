# What the documentation tests share, sourced by them: the options a program's
# --help lists, whether a program takes an option, and the entries of a
# manual page's section as man shows them. Rests on bash, man (man-db) and
# the programs themselves.

# ---- Operations ---------------------------------------------------------

# Prints each option that "PROGRAM --help" names, short and long, one a line,
# sorted: a word of one or two dashes and a letter that does not stand inside
# another word (so "comma-separated" and "F1-F6" name none).
help_options() {
    local help
    help=$("$1" --help) || { echo "doc_checks: $1 --help failed" >&2; return 1; }
    grep -oE '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" | sed -E 's/^[^-]+//' | sort -u
}

# Prints what PROGRAM says of OPTION on standard error when given it with a
# file that does not exist: nothing about it when the option is taken. The
# option's value, when it takes one, is "--", and the file stands after it
# ("--" ending the options when the option takes no value), so that each run
# ends at once, at the latest when the file cannot be opened.
option_messages() {
    local program=$1 option=$2
    "$program" "$option" -- /nonexistent/curview-doc-check.dat -o /nonexistent/curview-doc-check.png \
        </dev/null 2>&1 >/dev/null
}

# True when PROGRAM refuses OPTION as unknown.
option_unknown() {
    grep -q 'unknown option' <<<"$(option_messages "$1" "$2")"
}

# True when PROGRAM knows OPTION but refuses it ("... is refused").
option_refused() {
    grep -q -- "$2 is refused" <<<"$(option_messages "$1" "$2")"
}

# Prints the page as man shows it, plain text, one paragraph a line as far as
# the width allows.
page_text() {
    MANWIDTH=400 LC_ALL=C MANOPT='' man -l "$1"
}

# Prints the entry heads of SECTION (its tagged paragraphs) in the page text
# on standard input: a line at the section's indent whose next line is
# indented further, which is how man shows a tag and its description.
section_tags() {
    awk -v section="$1" '
        /^[A-Z][A-Z ]*$/ { inside = ($0 == section); previous = ""; next }
        !inside { next }
        {
            if (previous ~ /^       [^ ]/ && $0 ~ /^           [^ ]/) print substr(previous, 8)
            previous = $0
        }'
}

# Prints each dash word (an option) of the lines on standard input, one a line.
dash_words() {
    grep -oE '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[^-]+//' | sort -u
}

# Prints the words of the tag lines on standard input split at commas and
# blanks, one a line.
tag_words() {
    tr -s ', ' '\n\n' | sed '/^$/d' | sort -u
}
