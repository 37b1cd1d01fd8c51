#!/bin/bash
# The desktop entry passes desktop-file-validate without a word, starts the
# program the build installs with the file as its argument, outside a
# terminal, for CSV and tab-separated files, under the icon's name.
#   desktop_entry_test.sh ENTRY.desktop PROGRAM ICON_NAME
set -u
entry=$1 program=$2 icon=$3
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

said=$(desktop-file-validate "$entry" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "desktop-file-validate ended with status $status"
[ -z "$said" ] || fail "desktop-file-validate said: $said"

# Each key the entry must carry, with its value.
while IFS='=' read -r key value; do
    got=$(sed -n "s/^$key=//p" "$entry")
    [ "$got" = "$value" ] || fail "$key is '$got', not '$value'"
done << EOF2
Type=Application
Exec=$program %f
Icon=$icon
Terminal=false
MimeType=text/csv;text/tab-separated-values;
EOF2

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "desktop entry test passed"
