#!/usr/bin/env bash
# The built program on a headless sway: server-side decorations, and the compositor's close request ending it.
#
# sway_close_test.sh QUINDLE DESKTOP_REFERENCE
#
# Sway (wlroots) offers zxdg_decoration_manager_v1, so the program's window
# is a plain xdg_toplevel that sway frames: the protocol traffic shows the
# server-side mode asked for and configured, and no title bar of the
# program's own (no subsurface). `swaymsg kill`, matched on
# the window's app id and title, sends xdg_toplevel.close, as a user closing
# the window from the compositor does: the program ends with exit code 0.
# Sway will not run as root; as root, this test runs it as nobody.
set -uo pipefail
quindle=${1:?usage: sway_close_test.sh QUINDLE DESKTOP_REFERENCE}
reference_tool=${2:?usage: sway_close_test.sh QUINDLE DESKTOP_REFERENCE}

source "$(dirname "$0")/weston_common.sh"
begin_test sway_close_test sway swaymsg setpriv
read_reference_layout

prepare_environment
start_sway

start_program
wait_for "$step_timeout" buffer_made "$window_w" "$window_h" ||
  fail "no buffer of the window's size ${window_w}x${window_h}: $(grep -v '^\[' "$work/program.log" | tail -n 3)"

# The frame is sway's: server-side mode (2) asked for and configured.
log_has 'zxdg_toplevel_decoration_v1@[0-9]+\.set_mode\(2\)' || fail "the program did not ask for server-side decorations"
wait_for "$step_timeout" log_has 'zxdg_toplevel_decoration_v1@[0-9]+\.configure\(2\)' ||
  fail "sway did not configure server-side decorations"
! log_has 'get_subsurface\(' || fail "the program drew a title bar of its own although sway decorates the window"

# The compositor's close request, for the window matched by app id and title.
swaymsg -s "$ipc_socket" '[app_id="org.quindle.Quindle" title="^Caption$"] kill' >"$work/swaymsg.out" 2>&1 ||
  fail "swaymsg found no window with the program's app id and title: $(cat "$work/swaymsg.out")"
wait_for "$step_timeout" log_has 'xdg_toplevel@[0-9]+\.close\(\)' || fail "sway sent no xdg_toplevel.close"
wait_for "$step_timeout" program_ended || fail "the close request did not end the program"
wait "$program_pid"
status=$?
program_pid=""
[[ $status -eq 0 ]] ||
  fail "the program ended with exit code $status after the close request: $(grep -v '^\[' "$work/program.log" | tail -n 3)"
echo "$test_name: passed"
