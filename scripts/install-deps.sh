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

packages=(build-essential cmake pkg-config libx11-dev libx11-xcb-dev libxcb-randr0-dev libxinerama-dev libfreetype-dev libfontconfig-dev
          fontconfig fonts-dejavu-core libpng-dev zlib1g-dev)
# sd-bus, for the accessibility bridge.
packages+=(libsystemd-dev)
# The Wayland display: the client libraries, the protocol XML and the scanner
# that generates its code, and xkbcommon. Title bars where the compositor
# draws none are the runtime's own.
packages+=(libwayland-dev wayland-protocols libwayland-bin libxkbcommon-dev)
if [[ "$mode" != --build ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev)
  packages+=(time xvfb)  # bench/startup.sh
fi
if [[ "$mode" == --test ]]; then
  packages+=(xvfb xdotool imagemagick x11-utils x11-xserver-utils clang-16 libclang-rt-16-dev)
  # The HiDPI test on X11: a desktop settings manager that serves a window scaling factor.
  packages+=(xsettingsd)
  # The Wayland tests: weston (headless and inside Xvfb) with the software GL
  # renderer, whose screenshots show client buffers.
  packages+=(weston libgl1-mesa-dri libegl-mesa0)
  # The compositor's close request and server-side decorations: sway, headless.
  packages+=(sway)
  # GNOME's compositor, nested in Xvfb, with a private D-Bus session of its own (dbus-daemon, below).
  packages+=(mutter)
  # The packaging check: validators, the manual page formatter, an SVG
  # renderer, and what cpack needs to compute a .deb's dependencies.
  packages+=(desktop-file-utils appstream groff-base librsvg2-bin dpkg-dev file)
  # The font tests: fonts without Latin letters and with the CJK scripts,
  # which some locales prefer, and those locales.
  packages+=(fonts-droid-fallback fonts-noto-cjk locales-all)
  # The package's lint and hardening checks, and the minimal Debian root it is installed on.
  packages+=(lintian devscripts debootstrap)
  # The accessibility test: a private D-Bus session, the accessibility bus and registry, pyatspi.
  packages+=(dbus-daemon dbus-bin at-spi2-core python3-pyatspi)
  # What a screen reader says of the program: Orca, under a window manager
  # that sets _NET_ACTIVE_WINDOW and gives windows the focus.
  packages+=(orca openbox)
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
