#!/usr/bin/env bash
# Installs the Debian packages that building needs, when they are missing:
#   install-deps.sh --build   what building and running the program needs
#   install-deps.sh           that, and the libraries the tests and benchmarks build against
#   install-deps.sh --test    all that, and the tools the tests and the packaging check run
# Needs root or sudo for apt-get.
set -euo pipefail

mode=${1:-}
if [[ -n "$mode" && "$mode" != --build && "$mode" != --test ]]; then
  echo "usage: $0 [--build | --test]" >&2
  exit 2
fi

packages=(build-essential cmake pkg-config libx11-dev libxrandr-dev libfreetype-dev libfontconfig-dev
          fontconfig fonts-dejavu-core libpng-dev)
if [[ "$mode" != --build ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev)
fi
if [[ "$mode" == --test ]]; then
  packages+=(xvfb xdotool imagemagick x11-utils x11-xserver-utils clang-16 libclang-rt-16-dev)
  # The packaging check: validators, the manual page formatter, an SVG
  # renderer, and what cpack needs to compute a .deb's dependencies.
  packages+=(desktop-file-utils appstream groff-base librsvg2-bin dpkg-dev file)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
