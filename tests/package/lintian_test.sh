#!/bin/bash
# lintian finds neither an error nor a warning in the package; what it
# says besides (its informational tags) is shown.
#   lintian_test.sh PACKAGE.deb
set -u
package=$1
[ -f "$package" ] || { echo "FAIL: no package $package"; exit 1; }
# NOTE: lintian warns on standard error when run as root, as the CI does; that line is no finding.
lintian --fail-on error,warning --display-info "$package" 2> >(grep -v '^running with root privileges' >&2)
status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: lintian ended with status $status"
    exit 1
fi
echo "lintian test passed"
