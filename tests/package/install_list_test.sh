#!/bin/bash
# cmake --install to a prefix of its own installs the same files, by their
# paths below the prefix, as the Debian package holds below /usr; among them
# at least the files every build installs.
#   install_list_test.sh CMAKE BUILD_DIRECTORY PACKAGE.deb WORK_DIRECTORY
set -u
cmake=$1 build=$2 package=$3 work=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[ -f "$package" ] || { echo "FAIL: no package $package"; exit 1; }
if ! "$cmake" --install "$build" --prefix "$work/root" > "$work/install.log" 2>&1; then
    echo "FAIL: cmake --install failed:"
    cat "$work/install.log"
    exit 1
fi
(cd "$work/root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) > "$work/installed.txt"
# Names only, without the directories, below /usr.
dpkg-deb --fsys-tarfile "$package" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort > "$work/packaged.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "dpkg-deb cannot read $package"

if ! diff -u "$work/installed.txt" "$work/packaged.txt" > "$work/lists.diff"; then
    fail "the installed files (-) and the packaged ones (+) differ:"
    cat "$work/lists.diff"
fi
for file in bin/curview-render share/doc/curview/copyright share/doc/curview/changelog.gz; do
    grep -qxF "$file" "$work/installed.txt" || fail "$file is not installed"
done
if [ "$failures" -ne 0 ]; then
    echo "$failures failures; files in $work"
    exit 1
fi
echo "install list test passed: $(wc -l < "$work/installed.txt") files"
