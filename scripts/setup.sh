#!/usr/bin/env bash
# Installs the Debian packages that curview's build and tests need, when
# they are missing (through sudo when not root), then configures and builds
# the viewer in build/. Sourced by run.sh and test.sh.
set -euo pipefail

CURVIEW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CURVIEW_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev liblzma-dev libzstd-dev console-setup-linux
  libgtest-dev libgmock-dev libbenchmark-dev
  libhowardhinnant-date-dev tzdata
  libsqlite3-dev libpq-dev libcurl4-openssl-dev
  clang libclang-rt-14-dev
  libx11-dev libxtst-dev xvfb xauth xdotool stress-ng
  scdoc man-db bash-completion
  librsvg2-bin desktop-file-utils dpkg-dev lintian
)

# The database servers that the tests start on loopback ports; the programs do not need them.
CURVIEW_TEST_SERVER_PACKAGES=(postgresql-15 clickhouse-server)

# Installs the packages named, or CURVIEW_PACKAGES when none are, that are missing.
curview_install_packages() {
  local wanted=("$@")
  if ((${#wanted[@]} == 0)); then
    wanted=("${CURVIEW_PACKAGES[@]}")
  fi
  local missing=()
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

curview_jobs() {
  nproc 2>/dev/null || echo 2
}

# Configures build/ and builds the two programs alone, not the tests and benchmarks.
curview_build_programs() {
  cmake -S "$CURVIEW_ROOT" -B "$CURVIEW_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$CURVIEW_ROOT/build" -j "$(curview_jobs)" --target curview curview-render
}

curview_build() {
  cmake -S "$CURVIEW_ROOT" -B "$CURVIEW_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$CURVIEW_ROOT/build" -j "$(curview_jobs)"
}
