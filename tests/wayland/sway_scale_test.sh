#!/usr/bin/env bash
# The built program on a headless sway whose output changes scale while the window is open.
#
# sway_scale_test.sh QUINDLE DESKTOP_REFERENCE
#
# Sway (wlroots) can change an output's scale at run time (`swaymsg output *
# scale 2`), which weston cannot. The window is on that output
# (wl_surface.enter); when the output's scale goes to 2 the program draws the
# window again at device scale 2: the protocol traffic shows a buffer of
# exactly twice the window's pixels, shown through a viewport of the
# window's own size (its size on the screen stays the same), and damaged whole.
# Back at scale 1 the buffer is the window's own size again and the viewport
# is unset. The window then still takes the compositor's close request
# (exit code 0). Sway 1.7 has no fractional-scale protocol, so only integer
# scales are seen here; the in-process tests cover the rest.
set -uo pipefail
quindle=${1:?usage: sway_scale_test.sh QUINDLE DESKTOP_REFERENCE}
reference_tool=${2:?usage: sway_scale_test.sh QUINDLE DESKTOP_REFERENCE}

source "$(dirname "$0")/weston_common.sh"
begin_test sway_scale_test sway swaymsg setpriv
read_reference_layout

prepare_environment
start_sway
start_program
wait_for "$step_timeout" buffer_made "$window_w" "$window_h" ||
  fail "no buffer of the window's size ${window_w}x${window_h}: $(grep -v '^\[' "$work/program.log" | tail -n 3)"
has_toplevel() { surface=$(main_surface); [[ -n "$surface" ]]; }
wait_for "$step_timeout" has_toplevel || fail "the program gave no surface a toplevel role"
wait_for "$step_timeout" log_has "wl_surface@$surface\.enter\(wl_output@" || fail "sway did not say the window is on its output"

# The protocol lines after the last one that matches REGEX.
after_last() { awk -v pattern="$1" '$0 ~ pattern { n = NR } { line[NR] = $0 } END { for (i = n + 1; i <= NR; ++i) print line[i] }' "$work/program.log"; }
# The size of the last buffer made, "W H".
last_buffer() { grep -Eo 'create_buffer\(new id wl_buffer@[0-9]+, 0, [0-9]+, [0-9]+, ' "$work/program.log" | tail -n 1 | sed 's/.*, 0, \([0-9]*\), \([0-9]*\), /\1 \2/'; }

# [1] Scale 2: the window laid out again at twice the pixels, shown half as big.
swaymsg -s "$ipc_socket" 'output * scale 2' >"$work/swaymsg.out" 2>&1 || fail "swaymsg could not scale the output: $(cat "$work/swaymsg.out")"
shown_at_2() {
  after_last 'wl_output@[0-9]+\.scale\(2\)' | grep -Eq "wl_surface@$surface\.damage_buffer\(0, 0, [0-9]+, [0-9]+\)"
}
wait_for "$step_timeout" shown_at_2 || fail "the window was not presented again after the output went to scale 2"
read -r buffer_w buffer_h < <(last_buffer)
((buffer_w == 2 * window_w && buffer_h == 2 * window_h)) ||
  fail "at scale 2 the buffer is ${buffer_w}x${buffer_h}, not twice the window's ${window_w}x${window_h}"
read -r dest_w dest_h < <(grep -Eo 'set_destination\([0-9]+, [0-9]+\)' "$work/program.log" | tail -n 1 | tr -dc '0-9 ')
((dest_w == window_w && dest_h == window_h)) ||
  fail "at scale 2 the ${buffer_w}x${buffer_h} buffer is shown ${dest_w:-?}x${dest_h:-?} big, not ${window_w}x${window_h}"
echo "$test_name: at scale 2: buffer ${buffer_w}x${buffer_h} shown ${dest_w}x${dest_h}"
after_last 'wl_output@[0-9]+\.scale\(2\)' | grep -Eq "wl_surface@$surface\.damage_buffer\(0, 0, $buffer_w, $buffer_h\)" ||
  fail "the ${buffer_w}x${buffer_h} buffer was not damaged whole"

# [2] Back to scale 1: the window's own pixels, without a viewport.
swaymsg -s "$ipc_socket" 'output * scale 1' >"$work/swaymsg.out" 2>&1 || fail "swaymsg could not scale the output: $(cat "$work/swaymsg.out")"
shown_at_1() {
  after_last 'wl_output@[0-9]+\.scale\(1\)' | grep -Eq "wl_surface@$surface\.damage_buffer\(0, 0, $window_w, $window_h\)"
}
wait_for "$step_timeout" shown_at_1 || fail "the window was not presented again at its own size after the output went back to scale 1"
[[ "$(last_buffer)" == "$window_w $window_h" ]] || fail "back at scale 1 the last buffer is $(last_buffer), not ${window_w} ${window_h}"
after_last 'wl_output@[0-9]+\.scale\(1\)' | grep -Eq 'set_destination\(-1, -1\)' || fail "back at scale 1 the viewport was not unset"

# [3] The window still works: the compositor's close request ends the program.
swaymsg -s "$ipc_socket" '[app_id="org.quindle.Quindle" title="^Caption$"] kill' >"$work/swaymsg.out" 2>&1 ||
  fail "swaymsg found no window with the program's app id and title: $(cat "$work/swaymsg.out")"
wait_for "$step_timeout" program_ended || fail "the close request did not end the program"
wait "$program_pid"
status=$?
program_pid=""
[[ $status -eq 0 ]] ||
  fail "the program ended with exit code $status after the close request: $(grep -v '^\[' "$work/program.log" | tail -n 3)"
echo "$test_name: passed"
