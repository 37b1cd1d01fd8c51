#!/usr/bin/env bash
# Installs what is missing, builds curview and opens it on a shipped example.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
curview_install_packages
curview_build
exec "$CURVIEW_ROOT/build/curview" "${1:-$CURVIEW_ROOT/examples/pump.dat}"
