#!/usr/bin/env bash
# A Wayland socket that accepts and never answers: the program gives up within its bound and falls back to X11.
#
# silent_compositor_test.sh QUINDLE
#
# WAYLAND_DISPLAY names a listening Unix socket that nobody ever reads. With
# no X display the program ends within the bound (5 s, and some slack for a
# busy machine) with exit status 2 and a message saying the compositor did
# not answer; with a working Xvfb as DISPLAY it opens its window on X11
# instead, with nothing on standard error. With XDG_RUNTIME_DIR unset the
# fallback to X11 is just as silent: no line from the Wayland library.
set -uo pipefail
test_name=silent_compositor_test
quindle=${1:?usage: silent_compositor_test.sh QUINDLE}
for tool in python3 Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "$test_name: FAILED: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d) || { echo "$test_name: FAILED: no temporary folder" >&2; exit 1; }
source "$(dirname "$0")/weston_common.sh"
listener_pid=""
xvfb_pid=""
stop_all() {
  stop_started
  for pid in "$listener_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
  done
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 1' INT TERM HUP
prepare_environment

python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
time.sleep(600)' "$XDG_RUNTIME_DIR/$socket" &
listener_pid=$!
wait_for "$step_timeout" test -S "$XDG_RUNTIME_DIR/$socket" || fail "the silent socket was not made"

bound=20  # the program's 5 s, with room for a loaded machine
# [1] No X display: a clear message within the bound, exit status 2.
started=$SECONDS
timeout $bound "$quindle" >"$work/out" 2>"$work/err"
status=$?
((status != 124)) || fail "the program still waited on the silent compositor after $bound s"
((status == 2)) || fail "exit status $status, not 2: $(cat "$work/err")"
grep -q "did not answer within 5 s" "$work/err" || fail "the message does not say the compositor did not answer: $(cat "$work/err")"
echo "$test_name: gave up after $((SECONDS - started)) s: $(head -c 300 "$work/err")"

# [2] A working X display: the window opens there, nothing on stderr.
mkfifo "$work/display-number"
exec {number_fd}<>"$work/display-number"
# -noreset: the test's own xwininfo polls are otherwise the server's only
# client, and each of their disconnects resets it, which a connection being
# opened at that moment meets (seen under load). Starting on a bare server is
# the X11 tests' subject, not this one's: this one is about the fall-back.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display-number" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t "$step_timeout" -u "$number_fd" display_number || fail "Xvfb did not start"
exec {number_fd}<&-
for runtime_dir in "$XDG_RUNTIME_DIR" ""; do
  runtime_env=(--unset=XDG_RUNTIME_DIR)
  [[ -n "$runtime_dir" ]] && runtime_env=(XDG_RUNTIME_DIR="$runtime_dir")
  env "${runtime_env[@]}" DISPLAY=":$display_number" "$quindle" >"$work/out" 2>"$work/err" &
  program_pid=$!
  window_shown() { DISPLAY=":$display_number" xwininfo -root -tree 2>/dev/null | grep -q '"Caption"'; }
  wait_for $bound window_shown || fail "no window on X11 (XDG_RUNTIME_DIR='${runtime_dir}'): $(cat "$work/err")"
  [[ ! -s "$work/err" ]] || fail "standard error was not empty (XDG_RUNTIME_DIR='${runtime_dir}'): $(cat "$work/err")"
  stop_started
  program_pid=""
done
echo "$test_name: passed"
