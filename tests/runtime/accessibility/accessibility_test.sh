#!/usr/bin/env bash
# The built program under Xvfb, inspected and driven through AT-SPI2 with pyatspi in its own D-Bus session.
#
# accessibility_test.sh QUINDLE
#
# Runs accessibility_check.py inside dbus-run-session (the session ends with
# it); the check starts the accessibility bus launcher and stops it by its
# process id. Settings that the launcher writes (IsEnabled) go to a
# temporary home. Before that, the program runs without any session bus and
# must start and end as usual. Exit status 77 (skipped) only when pyatspi is
# missing.
set -uo pipefail

quindle=${1:?usage: accessibility_test.sh QUINDLE}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
timeout_s=10

fail() {
  echo "accessibility_test: FAILED: $*" >&2
  exit 1
}

if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "accessibility_test: SKIPPED: pyatspi is missing (scripts/install-deps.sh --test installs python3-pyatspi)"
  exit 77
fi
for tool in Xvfb xdotool dbus-run-session dbus-send; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh --test installs it)"
done

work=$(mktemp -d) || { echo "accessibility_test: FAILED: no temporary folder" >&2; exit 1; }
# shellcheck source=../../../scripts/lib/desktop.sh
source "$(dirname "$0")/../../../scripts/lib/desktop.sh"
trap cleanup_desktop EXIT
trap 'exit 1' INT TERM HUP

start_xvfb 1280x800 "$timeout_s"

# Without a session bus: the program starts, shows its window and ends on Escape.
(unset DBUS_SESSION_BUS_ADDRESS; exec "$quindle") >"$work/nobus.log" 2>&1 &
program_pid=$!
window=""
for ((i = 0; i < timeout_s * 20; i++)); do
  window=$(xdotool search --name '^Caption$' 2>/dev/null | head -n 1)
  [[ -n "$window" ]] && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.05
done
[[ -n "$window" ]] || fail "without a session bus the window did not appear: $(cat "$work/nobus.log")"
xdotool mousemove --window "$window" 1 1 key Escape || fail "xdotool could not press Escape"
for ((i = 0; i < timeout_s * 20; i++)); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$program_pid" 2>/dev/null && fail "without a session bus the program did not end on Escape"
wait "$program_pid"
status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "without a session bus the program ended with $status: $(cat "$work/nobus.log")"

# With a session bus and the accessibility bus.
mkdir -p "$work/home/config" "$work/home/runtime"
chmod 700 "$work/home/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/home/runtime" \
  timeout 90 dbus-run-session -- "$python" "$here/accessibility_check.py" "$quindle" 2>&1 |
  grep -v "Failed to set fd limit"
status=${PIPESTATUS[0]}
[[ $status -eq 0 ]] || fail "the AT-SPI check failed (exit status $status)"
echo "accessibility_test: passed"
