#!/usr/bin/env bash
# Builds the Debian package from build/ with cpack, installs it with apt-get
# (through sudo when not root), runs curview --version and curview-render
# from the PATH in a directory outside the tree, looks the manual pages up
# with man -w, and removes the package again, checking that its files are
# gone. Called by test.sh after the tests; the package is removed however the
# check ends.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

build="$CURVIEW_ROOT/build"
packages="$build/package"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)

rm -rf "$packages"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$packages"
shopt -s nullglob
built=("$packages"/curview_*.deb)
shopt -u nullglob
if ((${#built[@]} != 1)); then
  echo "package check: expected one curview_*.deb in $packages, found ${#built[@]}"
  exit 1
fi
echo "-- $(basename "${built[0]}")"

scratch="$(mktemp -d)"
installed=0
finish() {
  if ((installed)); then "${apt[@]}" remove -y curview > /dev/null || true; fi
  rm -rf "$scratch"
}
trap finish EXIT

# --reinstall: a package of the same version left installed is replaced by this one.
(cd "$packages" && "${apt[@]}" install -y --reinstall ./curview_*.deb)
installed=1
dpkg-query -L curview | while read -r path; do [[ -d "$path" ]] || echo "$path"; done > "$scratch/files"

cd "$scratch"
[[ "$(command -v curview)" == /usr/bin/curview ]] || { echo "package check: curview is not /usr/bin/curview on the PATH"; exit 1; }
[[ "$(command -v curview-render)" == /usr/bin/curview-render ]] || { echo "package check: curview-render is not on the PATH"; exit 1; }
curview --version
curview-render "$CURVIEW_ROOT/examples/pump.dat" -o "$scratch/pump.png"
"$build/curview-render" "$CURVIEW_ROOT/examples/pump.dat" -o "$scratch/pump-build.png"
cmp "$scratch/pump.png" "$scratch/pump-build.png" ||
  { echo "package check: the installed curview-render draws otherwise than build/curview-render"; exit 1; }
echo "curview-render from the PATH wrote pump.png as build/curview-render does"

# Some images keep dpkg from installing manual pages at all.
if grep -rqsE '^path-exclude=/usr/share/man(/|\*)' /etc/dpkg/dpkg.cfg.d/; then
  echo "man -w not checked: /etc/dpkg/dpkg.cfg.d/ excludes /usr/share/man from installation"
elif ! command -v man > /dev/null; then
  echo "man -w not checked: man (man-db) is not installed"
else
  man -w curview
  man -w curview-render
fi

desktop-file-validate /usr/share/applications/curview.desktop
for icon in 16x16 32x32 48x48 64x64 128x128; do
  [[ -s "/usr/share/icons/hicolor/$icon/apps/curview.png" ]] || { echo "package check: no $icon icon"; exit 1; }
done
[[ -s /usr/share/icons/hicolor/scalable/apps/curview.svg ]] || { echo "package check: no scalable icon"; exit 1; }
# The completion as an interactive bash loads it on demand: by the program's name.
for program in curview curview-render; do
  bash -c "source /usr/share/bash-completion/bash_completion && __load_completion $program && complete -p $program" ||
    { echo "package check: bash-completion does not find the completion of $program"; exit 1; }
done
echo "package check: desktop entry, icons and completion in place"

"${apt[@]}" remove -y curview
installed=0
if dpkg-query -W -f='${Status}' curview 2> /dev/null | grep -q "install ok installed"; then
  echo "package check: curview is still installed"
  exit 1
fi
left=0
while read -r path; do
  if [[ -e "$path" || -L "$path" ]]; then
    echo "package check: $path is left after the removal"
    left=1
  fi
done < "$scratch/files"
((left == 0)) || exit 1
echo "package check: $(wc -l < "$scratch/files") files installed and removed again"
