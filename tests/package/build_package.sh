#!/bin/bash
# Builds the Debian package of a built tree with CPack into a scratch
# directory of its own, and checks that it is the one file of the expected
# name. The package tests after it read that file.
#   build_package.sh CPACK CPACK_CONFIG WORK_DIRECTORY PACKAGE_NAME
set -u
cpack=$1 config=$2 work=$3 name=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
if ! "$cpack" --config "$config" -G DEB -B "$work" > "$work/cpack.log" 2>&1; then
    echo "FAIL: cpack failed:"
    cat "$work/cpack.log"
    exit 1
fi
built=$(cd "$work" && ls -- *.deb 2> /dev/null)
if [ "$built" != "$name" ]; then
    echo "FAIL: cpack made '$built', not '$name':"
    cat "$work/cpack.log"
    exit 1
fi
echo "package $work/$name built"
