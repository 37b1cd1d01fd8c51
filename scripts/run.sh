#!/usr/bin/env bash
# Installs what is missing, builds the two programs (not the tests) and opens curview on a
# shipped example.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
curview_install_packages
curview_build_programs
exec "$CURVIEW_ROOT/build/curview" "${1:-$CURVIEW_ROOT/examples/pump.dat}"
