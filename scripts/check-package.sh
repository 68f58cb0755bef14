#!/usr/bin/env bash
# Checks what the program installs and its Debian package.
#
# scripts/check-package.sh [BUILD-DIR]
#
# With no BUILD-DIR, a Release build is configured in build/package. Then:
# the desktop entry, the AppStream metadata and the manual page validate, and
# the SVG icon looks like each PNG; `cmake --install` into a temporary prefix
# puts exactly the files listed in packaging/files-<component>.txt; the .deb
# that cpack makes holds those files, installs with apt-get, its `quindle`
# opens its window from the PATH under an Xvfb started here and ends with exit
# status 0 on Escape, its window carrying the icon (_NET_WM_ICON); and
# purging the package leaves none of its files. lintian finds no error or
# warning in the .deb, hardening-check finds its program and modules built
# with the protections Debian's packages have, the README, the manual page
# and the metadata agree (tests/packaging/documents_agree.py), and
# scripts/check-minimal-root.sh installs, runs and purges the package on a
# fresh minimal Debian root. scripts/check-example.sh
# checks what the component "development" offers another program.
# Installing needs root or sudo; a quindle package installed beforehand is
# left alone and the check fails instead.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/package}
components=(program development)   # each has its list packaging/files-<component>.txt
package=quindle        # the package made from the component "program"
step_timeout=10        # seconds for the window to appear, and for the program to end

fail() {
  echo "check-package: FAILED: $*" >&2
  exit 1
}
note() { echo "-- $*"; }

# Whether dpkg has the package installed, or remembers its configuration files.
package_present() {
  local status
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || return 1
  [[ -n "$status" && "$status" != *not-installed ]]
}

for tool in desktop-file-validate appstreamcli groff dpkg-deb dpkg-shlibdeps cpack rsvg-convert compare identify \
            Xvfb xdotool xprop apt-get lintian hardening-check python3; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/install-deps.sh --test installs the packaging tools)"
done
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"

if [[ $# -eq 0 ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUINDLE_TESTS=OFF -DQUINDLE_BENCH=OFF >/dev/null
fi
[[ -f "$build/CMakeCache.txt" ]] || fail "$build is not a configured build folder"
cmake --build "$build" -j "$(nproc)" --target quindle desktop_data slider runtime_x11 runtime_headless windef >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n "$version" ]] || fail "no project version in $build/CMakeCache.txt"

work=$(mktemp -d) || { echo "check-package: FAILED: no temporary folder" >&2; exit 1; }
# shellcheck source=scripts/lib/desktop.sh
source scripts/lib/desktop.sh
installed_here=""
cleanup() {
  stop_program
  stop_xvfb
  if [[ -n "$installed_here" ]] && package_present; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq -o DPkg::Lock::Timeout=120 "$package" >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# What the lists leave to the build: <libdir>, the library folder, and
# <config>, the build type in lower case, which names a per-configuration file.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ -n "$libdir" ]] || fail "no CMAKE_INSTALL_LIBDIR in $build/CMakeCache.txt"
config=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" | tr '[:upper:]' '[:lower:]')
[[ -n "$config" ]] || config=noconfig

# expected_files COMPONENT...: the listed files of those components, sorted.
expected_files() {
  local component
  for component in "$@"; do
    grep -v -e '^#' -e '^$' "packaging/files-$component.txt"
  done | sed -e "s|<libdir>|$libdir|" -e "s|<config>|$config|" | LC_ALL=C sort -u
}

# same_files NAME EXPECTED ACTUAL: the two sorted lists are equal, or the check fails showing how they differ.
same_files() {
  if ! diff -u --label expected --label "$1" "$2" "$3" >"$work/files.diff"; then
    cat "$work/files.diff" >&2
    fail "$1 differs from the listed files"
  fi
}

# installed_files PREFIX: the files and links under PREFIX, relative to it, sorted.
installed_files() {
  (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
}

echo "== packaging check of $build (version $version)"

note "cmake --install puts exactly the listed files"
expected_files "${components[@]}" >"$work/expected-all"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
installed_files "$prefix" >"$work/installed-all"
same_files "cmake --install" "$work/expected-all" "$work/installed-all"
for component in "${components[@]}"; do
  expected_files "$component" >"$work/expected-$component"
  cmake --install "$build" --prefix "$work/component-$component" --component "$component" >/dev/null
  installed_files "$work/component-$component" >"$work/installed-$component"
  same_files "cmake --install --component $component" "$work/expected-$component" "$work/installed-$component"
done
[[ -x "$prefix/bin/quindle" ]] || fail "bin/quindle is not executable"

note "desktop entry, AppStream metadata and manual page validate"
desktop_entry=$(echo "$prefix"/share/applications/*.desktop)
app_id=$(basename "$desktop_entry" .desktop)
messages=$(desktop-file-validate "$desktop_entry" 2>&1) || fail "desktop-file-validate: $messages"
[[ -z "$messages" ]] || fail "desktop-file-validate warns: $messages"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"
# The metadata, its launchable desktop entry and the icon agree with each other.
appstreamcli validate-tree --no-net "$prefix" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate-tree: $(cat "$work/appstream.log")"
icon=$(sed -n 's/^Icon=//p' "$desktop_entry")
[[ "$icon" == "$app_id" ]] || fail "the desktop entry's icon is '$icon', not the application id $app_id"
exec=$(sed -n 's/^Exec=//p' "$desktop_entry")
[[ "$exec" == quindle ]] || fail "the desktop entry runs '$exec', not quindle"
messages=$(gzip -dc "$prefix/share/man/man1/quindle.1.gz" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1) ||
  fail "groff: $messages"
[[ -z "$messages" ]] || fail "the manual page has warnings: $messages"

note "the README, the manual page and the AppStream metadata agree"
python3 tests/packaging/documents_agree.py . || fail "the documents disagree"

note "the release is $version everywhere"
grep -m1 -o '<release version="[^"]*"' "$prefix/share/metainfo/$app_id.metainfo.xml" |
  grep -qx "<release version=\"$version\"" || fail "the newest release in the AppStream metadata is not $version"
# Changes not yet released gather under "## Unreleased" at the top.
grep '^## ' CHANGELOG.md | grep -v -m1 '^## Unreleased$' | grep -q "^## $version " ||
  fail "the newest released entry in CHANGELOG.md is not $version"
head -n 1 packaging/changelog.Debian | grep -q "^quindle ($version-1) " ||
  fail "the newest entry in packaging/changelog.Debian is not $version-1"
grep -q "^\.TH QUINDLE 1 .*\"Quindle $version\"" packaging/quindle.1 || fail "the manual page is not of Quindle $version"

note "the PNG icons have their sizes and look like the SVG icon"
svg="$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"
for png in "$prefix"/share/icons/hicolor/*x*/apps/"$app_id".png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  [[ "$(identify -format '%wx%h' "$png")" == "$size" ]] || fail "$png is not $size pixels"
  rsvg-convert -w "${size%x*}" -h "${size#*x}" "$svg" -o "$work/svg.png" || fail "rsvg-convert cannot draw $svg"
  # Only the smoothing of the edges may differ, by less than a tenth.
  differing=$(compare -metric AE -fuzz 10% "$work/svg.png" "$png" null: 2>&1) || true
  [[ "$differing" == 0 ]] || fail "the $size icon differs from the SVG drawn at that size in $differing pixels"
done

note "the .deb holds the listed files"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work/deb/${package}_${version}"-*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no single ${package}_${version}-*.deb: $(ls "$work/deb")"
deb=${debs[0]}
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/deb-files"
same_files "dpkg-deb --contents" "$work/expected-program" "$work/deb-files"
[[ "$(dpkg-deb --field "$deb" Package)" == "$package" ]] || fail "the package is not named $package"
for field in Section Maintainer Description Homepage; do
  [[ -n "$(dpkg-deb --field "$deb" "$field")" ]] || fail "the package has no $field"
done
depends=$(dpkg-deb --field "$deb" Depends)
# libpng16-16, libsystemd0 and libwayland-client0 come from the PNG,
# accessibility and Wayland modules, which the program loads.
[[ "$depends" == *libx11-6* && "$depends" == *libpng16-16* && "$depends" == *libsystemd0* &&
   "$depends" == *libwayland-client0* && "$depends" == *libxinerama1* ]] ||
  fail "the package's dependencies were not computed from its libraries and module: '$depends'"
# Title bars on Wayland are the program's own: no library to draw them, needed or recommended.
recommends=$(dpkg-deb --field "$deb" Recommends)
[[ "$depends $recommends" != *libdecor* ]] ||
  fail "the package still depends on or recommends libdecor: '$depends' / '$recommends'"
# The program needs nothing beyond the libraries it and its modules link.
[[ -z "$(dpkg-deb --field "$deb" Recommends)" ]] ||
  fail "the package recommends '$(dpkg-deb --field "$deb" Recommends)'; the program uses none of it"

note "lintian finds no error or warning"
# Informational and pedantic tags are shown, not failed on. lintian warns when run as root.
lintian --fail-on error,warning --display-level '>=pedantic' "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"
grep -v 'root privileges' "$work/lintian.log" | sed 's/^/   /' || true

note "the program and its modules carry the hardening protections"
dpkg-deb --extract "$deb" "$work/unpacked"
# The program: PIE, stack protection, fortified functions and read-only
# relocations (and immediate binding when built so). The control-flow mark is
# not asked for: the static C++ library and the start files carry none, so
# the linker leaves it off. (Stack clash protection shows as "unknown" and
# fails nothing: its probes are only needed, and seen, in large frames.)
program_exceptions=(--nocfprotection)
grep -q '^QUINDLE_BIND_NOW:BOOL=ON' "$build/CMakeCache.txt" || program_exceptions+=(--nobindnow)
hardening-check "${program_exceptions[@]}" "$work/unpacked/usr/bin/quindle" >"$work/hardening.log" 2>&1 ||
  fail "hardening-check on the program: $(cat "$work/hardening.log")"
# A module: stack protection and read-only relocations. They call no function
# that fortifying could check, so that line stays "no".
for module in "$work"/unpacked/usr/"$libdir"/quindle/*.so; do
  hardening-check --nopie --nofortify "${program_exceptions[@]}" "$module" >"$work/hardening.log" 2>&1 ||
    fail "hardening-check on $(basename "$module"): $(cat "$work/hardening.log")"
done

note "apt-get installs the package"
if package_present; then
  fail "a $package package is installed already; remove it (apt-get purge $package) and run the check again"
fi
installed_here=yes
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1 ||
  fail "apt-get install: $(cat "$work/apt.log")"
dpkg-query -L "$package" >"$work/package-paths"
[[ "$(command -v quindle)" == /usr/bin/quindle ]] || fail "quindle is not on the PATH as /usr/bin/quindle"
while read -r file; do
  [[ -e "/usr/$file" ]] || fail "/usr/$file is not installed"
  grep -qx "/usr/$file" "$work/package-paths" || fail "dpkg does not list /usr/$file"
done <"$work/expected-program"

note "quindle from the PATH opens its window and ends on Escape"
start_xvfb 1024x768 "$step_timeout"

# An empty font cache and a session bus that is not there: the program loads
# its fontconfig, FreeType and accessibility modules from where the package put them
# (it has no run path), finds no bus, and goes on quietly.
(cd "$work" && XDG_CACHE_HOME="$work/cache" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" exec quindle) \
  >"$work/program.log" 2>&1 &
program_pid=$!
window=""
deadline=$((SECONDS + step_timeout))
while [[ -z "$window" ]]; do
  window=$(xdotool search --name '^Caption$' 2>/dev/null | head -n 1) || true
  [[ -n "$window" ]] && break
  kill -0 "$program_pid" 2>/dev/null || fail "quindle ended before its window appeared: $(cat "$work/program.log")"
  ((SECONDS < deadline)) || fail "the window \"Caption\" did not appear within $step_timeout s"
  sleep 0.05
done
[[ "$(xprop -id "$window" WM_NAME)" == 'WM_NAME(STRING) = "Caption"' ]] ||
  fail "the window's name is not \"Caption\": $(xprop -id "$window" WM_NAME)"
# The task bar's icon, as app/CMakeLists.txt embeds it: width and height 64,
# then one ARGB number a pixel, some of them opaque.
# It comes right after the window's first frame: wait for it.
deadline=$((SECONDS + step_timeout))
until xprop -id "$window" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL)'; do
  ((SECONDS < deadline)) || fail "the window got no _NET_WM_ICON within $step_timeout s"
  sleep 0.05
done
xprop -id "$window" -notype -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' |
  tr ',' '\n' | tr -d ' ' >"$work/icon-items"
[[ "$(head -n 2 "$work/icon-items" | paste -sd' ')" == "64 64" ]] ||
  fail "the window's _NET_WM_ICON is not a 64 by 64 icon: $(head -n 2 "$work/icon-items" | paste -sd' ')"
[[ $(wc -l <"$work/icon-items") -eq $((2 + 64 * 64)) ]] ||
  fail "the window's _NET_WM_ICON has $(wc -l <"$work/icon-items") items, not 2 + 64 * 64"
tail -n +3 "$work/icon-items" | awk '$1 >= 4278190080 { opaque = 1 } END { exit !opaque }' ||
  fail "the window's _NET_WM_ICON has no opaque pixel"
# The class hint comes with the X11 display's WM_CLASS; checked once the display sets it.
if grep -q XSetClassHint runtime/display/x11/X11Display.cpp; then
  [[ "$(xprop -id "$window" WM_CLASS)" == 'WM_CLASS(STRING) = "quindle", "Quindle"' ]] ||
    fail "the window's class is not quindle, Quindle: $(xprop -id "$window" WM_CLASS)"
fi
end_with_escape "$window" quindle "$work/program.log" "$step_timeout"
! grep -q "accessibility is off" "$work/program.log" ||
  fail "the installed program did not load its accessibility module: $(cat "$work/program.log")"
stop_xvfb

note "quindle loads its Wayland display from where the package put it"
# No compositor answers: the message must be the connection's, not a missing module's.
status=0
(cd "$work" && QUINDLE_DISPLAY=wayland WAYLAND_DISPLAY=no-compositor XDG_RUNTIME_DIR="$work" exec quindle) \
  >"$work/wayland.log" 2>&1 || status=$?
[[ $status -ne 0 ]] || fail "quindle reported success without a compositor"
grep -q "cannot connect to the Wayland compositor" "$work/wayland.log" ||
  fail "the installed program did not load its Wayland display: $(cat "$work/wayland.log")"

note "apt-get purge removes every file of the package"
# The folders that no other package shares must go too.
own_folders=()
while read -r path; do
  [[ -d "$path" ]] || continue
  # dpkg lists the root as "/.", which dpkg-query -S does not find.
  owners=$(dpkg-query -S "$path" 2>/dev/null | sed 's/: .*//') || continue
  [[ "$owners" == "$package" ]] && own_folders+=("$path")
done <"$work/package-paths"
DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq -o DPkg::Lock::Timeout=120 "$package" >"$work/apt.log" 2>&1 ||
  fail "apt-get purge: $(cat "$work/apt.log")"
installed_here=""
! package_present || fail "dpkg still knows the package after the purge"
while read -r path; do
  [[ -d "$path" ]] && continue
  [[ ! -e "$path" && ! -L "$path" ]] || fail "$path is left after the purge"
done <"$work/package-paths"
for path in "${own_folders[@]}"; do
  [[ ! -e "$path" ]] || fail "the folder $path is left after the purge"
done
[[ ${#own_folders[@]} -gt 0 ]] || fail "no folder belonged to the package alone (expected at least its doc folder)"

$sudo scripts/check-minimal-root.sh "$deb"
echo "== packaging check passed"
