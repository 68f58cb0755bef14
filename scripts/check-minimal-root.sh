#!/usr/bin/env bash
# Installs the Debian package on a fresh minimal Debian 12 root, runs it there, and purges it.
#
# scripts/check-minimal-root.sh DEB [ROOT-CACHE]
#
# ROOT-CACHE (build/minimal-root) holds a minimal root made once with
# debootstrap from the Debian mirror the machine's apt sources name; each run
# works on a copy of it, so every run starts from the same fresh system.
# On the copy: apt-get installs the package's dependencies, then the package
# (which must pull in nothing more); the program, started as a user starts
# it under an Xvfb of its own, opens its window with nothing on standard
# error and ends on Escape with exit status 0; apt-get purge then leaves the
# files of the system exactly as they were before the package came. Prints
# how many packages the package pulls in, with and without recommends.
# Needs root (chroot, mount).
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(realpath "$1")
cache=${2:-build/minimal-root}
suite=bookworm
step_timeout=20  # seconds for the window to appear and for the program to end

fail() {
  echo "check-minimal-root: FAILED: $*" >&2
  exit 1
}
note() { echo "-- $*"; }

[[ $(id -u) -eq 0 ]] || fail "needs root for chroot"
for tool in debootstrap chroot Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh --test installs it)"
done

# The Debian mirror from the machine's apt sources (one-line or deb822 form), not its security archive.
mirror() {
  {
    sed -n 's/^deb \(\[[^]]*\] \)\?\(https\?:[^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs: *\(https\?:[^ ]*\).*/\1/p'
  } | grep -v -e security -e '^$' | head -n 1
}

if [[ ! -x "$cache/usr/bin/apt-get" ]]; then
  url=$(mirror)
  [[ -n "$url" ]] || fail "no Debian mirror in /etc/apt/sources.list or /etc/apt/sources.list.d"
  note "making a minimal $suite root in $cache from $url (once)"
  rm -rf "$cache.partial"
  debootstrap --variant=minbase "$suite" "$cache.partial" "$url" >"$cache.log" 2>&1 ||
    fail "debootstrap could not make the root: $(tail -n 5 "$cache.log")"
  mv "$cache.partial" "$cache"
fi

work=$(mktemp -d -p "$(dirname "$cache")") || fail "no temporary folder"
root="$work/root"
xvfb_pid=""
program_pid=""
session_pid=""
cleanup() {
  local pid folder
  for pid in "$program_pid" "$session_pid" "$xvfb_pid"; do
    if [[ -n "$pid" ]]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  for folder in "$root/tmp/.X11-unix" "$root/proc"; do
    if mountpoint -q "$folder" 2>/dev/null; then umount "$folder"; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

cp -a "$cache" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" || fail "cannot mount /proc in the root: the check needs root with the right to mount"
cp "$deb" "$root/tmp/package.deb"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

note "apt-get installs the package's dependencies on the fresh root"
# The package lists are kept in the cache for a day; the root's packages are never upgraded.
if [[ -z "$(find "$cache/var/lib/apt/lists" -name '*_Packages*' -mtime -1 2>/dev/null)" ]]; then
  in_root apt-get update -qq >"$work/apt.log" 2>&1 || fail "apt-get update: $(cat "$work/apt.log")"
  rm -rf "$cache/var/lib/apt/lists" && cp -a "$root/var/lib/apt/lists" "$cache/var/lib/apt/lists"
fi
pulled() { in_root apt-get install -s "$@" /tmp/package.deb 2>/dev/null | grep -c '^Inst '; }
echo "   packages pulled in with the package: $(pulled) (without recommends: $(pulled --no-install-recommends))"
depends=$(dpkg-deb --field "$deb" Depends)
in_root apt-get satisfy -y -qq "$depends" >"$work/apt.log" 2>&1 || fail "apt-get satisfy: $(cat "$work/apt.log")"
# The archives fetched are kept for the next run.
cp -n "$root"/var/cache/apt/archives/*.deb "$cache/var/cache/apt/archives/" 2>/dev/null || true

# system_files: every file and link of the root but the package manager's own records, the logs and /tmp.
system_files() {
  (cd "$root" && find . -xdev ! -type d \
     ! -path './proc/*' ! -path './tmp/*' ! -path './var/log/*' ! -path './var/cache/apt/*' \
     ! -path './var/lib/apt/*' ! -path './var/lib/dpkg/*' ! -path './var/cache/debconf/*' | LC_ALL=C sort)
}
system_files >"$work/before"

note "apt-get installs the package, which pulls in nothing more"
# dpkg-query expands the fields itself.
# shellcheck disable=SC2016
installed_packages() { in_root dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }
installed_packages >"$work/packages-before"
in_root apt-get install -y -qq /tmp/package.deb >"$work/apt.log" 2>&1 || fail "apt-get install: $(cat "$work/apt.log")"
installed_packages | comm -13 "$work/packages-before" - >"$work/packages-new"
[[ "$(cat "$work/packages-new")" == quindle ]] ||
  fail "installing the package brought more than quindle: $(paste -sd' ' "$work/packages-new")"

note "quindle opens its window with nothing on standard error and ends on Escape"
# An X server as a user's session starts it: it resets when its last client goes.
mkfifo "$work/display-number"
exec {number_fd}<>"$work/display-number"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display-number" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_number=""
read -r -t 10 -u "$number_fd" display_number || true
exec {number_fd}<&-
[[ -n "$display_number" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display_number"
# A session always has a client that stays (the window manager); this one
# stands in for it, so that the server does not reset between the checks'
# short connections and refuse the program's in the middle of one.
xprop -root -spy >/dev/null 2>&1 &
session_pid=$!
# The root reaches the server through its socket folder, bound into it.
mkdir -p "$root/tmp/home" "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" || fail "cannot bind the X server's socket folder into the root"
# Started as a user starts it, not as root: what it and the libraries under
# it write then goes to the user's home (fontconfig's caches, as root, would
# go to /var/cache/fontconfig and stay after the purge, though they are not
# the package's).
chown 65534:65534 "$root/tmp/home"
chroot --userspec=65534:65534 "$root" env -i PATH=/usr/bin:/bin HOME=/tmp/home DISPLAY="$DISPLAY" quindle \
  >"$work/stdout" 2>"$work/stderr" &
program_pid=$!
window=""
deadline=$((SECONDS + step_timeout))
until window=$(xdotool search --name '^Caption$' 2>/dev/null | head -n 1) && [[ -n "$window" ]]; do
  kill -0 "$program_pid" 2>/dev/null || fail "quindle ended before its window appeared: $(cat "$work/stderr")"
  ((SECONDS < deadline)) || fail "the window \"Caption\" did not appear within $step_timeout s"
  sleep 0.1
done
xdotool key --window "$window" Escape >/dev/null 2>&1 || true
deadline=$((SECONDS + step_timeout))
while kill -0 "$program_pid" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "quindle did not end within $step_timeout s of Escape"
  sleep 0.05
done
status=0
wait "$program_pid" || status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "quindle ended with exit status $status: $(cat "$work/stderr")"
[[ ! -s "$work/stderr" ]] || fail "quindle wrote to standard error on a clean start: $(cat "$work/stderr")"
[[ -s "$root/tmp/home/.cache/quindle/fonts" ]] || fail "quindle wrote no font cache in its home"

note "apt-get purge leaves the system's files as they were"
umount "$root/tmp/.X11-unix"
in_root apt-get purge -y -qq quindle >"$work/apt.log" 2>&1 || fail "apt-get purge: $(cat "$work/apt.log")"
system_files >"$work/after"
diff -u --label before --label after "$work/before" "$work/after" >"$work/files.diff" ||
  fail "the purge left the system changed: $(cat "$work/files.diff")"
echo "== the package installs, runs and purges cleanly on a minimal Debian root"
