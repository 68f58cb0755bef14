#!/usr/bin/env bash
# The built program on weston's headless backend: its window, its title, its pixels, scale 2, a lost compositor.
#
# wayland_test.sh QUINDLE DESKTOP_REFERENCE
#
# With DISPLAY unset and WAYLAND_DISPLAY naming a private weston, the program
# opens its window natively: the protocol traffic (WAYLAND_DEBUG) shows the
# title "Caption", a buffer of the window's size attached and damaged, and a
# screenshot (weston --debug, weston-screenshooter) shows the same pixels as
# the headless display's frame of the window. At output scale 2 the buffer
# has exactly twice the window's pixels and a viewport of the window's size,
# and the screen shows the headless frame drawn at scale 2 (the switch's
# picture 52 x 32), so that the window is drawn at the screen's resolution. Weston offers no way to ask a
# window to close (no binding and no protocol for another client), so the
# close request is not tested here (sway_close_test.sh does); a compositor
# that goes away ends the program with a message and exit status 3.
set -uo pipefail
quindle=${1:?usage: wayland_test.sh QUINDLE DESKTOP_REFERENCE}
reference_tool=${2:?usage: wayland_test.sh QUINDLE DESKTOP_REFERENCE}

source "$(dirname "$0")/weston_common.sh"
begin_test wayland_test weston weston-screenshooter convert compare identify
prepare_environment
read_reference_layout

# [1] The window at scale 1.
start_weston headless-backend.so --use-gl --width=1024 --height=768
start_program
wait_for "$step_timeout" log_has 'xdg_toplevel@[0-9]+\.set_title\("Caption"\)' ||
  fail "no toplevel titled \"Caption\": $(tail -n 5 "$work/program.log")"
wait_for "$step_timeout" buffer_made "$window_w" "$window_h" ||
  fail "no buffer of the window's size ${window_w}x${window_h}"
has_toplevel() { surface=$(main_surface); [[ -n "$surface" ]]; }
wait_for "$step_timeout" has_toplevel || fail "the program gave no surface a toplevel role"
shown() { log_has "wl_surface@$surface\.damage_buffer\(0, 0, $window_w, $window_h\)"; }
wait_for "$step_timeout" shown || fail "the window's surface was not damaged whole when it was first shown"
log_has "wl_surface@$surface\.attach\(wl_buffer@" || fail "no buffer was attached to the window's surface"
log_has 'set_max_size\(' || fail "the window's size is not fixed (no maximum size)"

# The screenshot: weston draws no title bars, so the program draws its own,
# a border and a title bar around the window. All that differs from the
# background is that frame: its top shows the title bar the headless painter
# draws ("Caption", no buttons; active or not, as weston chose), and inside it
# the client area shows exactly the headless display's frame.
read -r title_w title_h < <(identify -format "%w %h\n" "$work/title-window-active.ppm")
# Takes a screenshot into $work/last-shot.png and finds the box around
# everything that is not weston's background: our window with its frame.
# Sets frame_w, frame_h, frame_x and frame_y; fails while there is none.
shoot_frame() {
  rm -f "$work"/wayland-screenshot-*.png
  (cd "$work" && weston-screenshooter >/dev/null 2>&1) || return 1
  local shot
  shot=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -n 1)
  [[ -n "$shot" ]] || return 1
  mv "$shot" "$work/last-shot.png"
  local box
  box=$(convert "$work/last-shot.png" -fill black -opaque "#204060" -format "%@" info: 2>/dev/null)
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  frame_w=${BASH_REMATCH[1]} frame_h=${BASH_REMATCH[2]} frame_x=${BASH_REMATCH[3]} frame_y=${BASH_REMATCH[4]}
}
matches_reference() {
  shoot_frame || return 1
  local shot=$work/last-shot.png border=$(((title_w - window_w) / 2))
  [[ "${frame_w}x${frame_h}" == "${title_w}x$((title_h + window_h + border))" ]] || return 1
  convert "$shot" -crop "${window_w}x${window_h}+$((frame_x + border))+$((frame_y + title_h))" +repage \
    "$work/client.png" || return 1
  [[ $(compare -metric AE "$work/client.png" "$work/window-start.ppm" null: 2>&1) == 0 ]] || return 1
  convert "$shot" -crop "${title_w}x${title_h}+${frame_x}+${frame_y}" +repage "$work/title.png" || return 1
  [[ $(compare -metric AE "$work/title.png" "$work/title-window-active.ppm" null: 2>&1) == 0 ||
     $(compare -metric AE "$work/title.png" "$work/title-window-inactive.ppm" null: 2>&1) == 0 ]]
}
if ! wait_for "$step_timeout" matches_reference; then
  cp "$work/last-shot.png" "${TMPDIR:-/tmp}/wayland_test-shot.png" 2>/dev/null
  fail "the screen does not show the headless frame in our title bar (screenshot kept as ${TMPDIR:-/tmp}/wayland_test-shot.png)"
fi

# What is loaded to draw that: nothing but our own code. The Wayland module
# is mapped (so the list is the one of a Wayland start), no title bar library.
maps=$(cat "/proc/$program_pid/maps" 2>/dev/null) || fail "cannot read the program's /proc/$program_pid/maps"
grep -q 'libwayland-client' <<<"$maps" || fail "libwayland-client is not mapped: not a Wayland start?"
drawing=$(grep -Eo '[^/ ]*(libdecor|cairo|pango)[^/ ]*$' <<<"$maps" | sort -u | tr '\n' ' ')
[[ -z "$drawing" ]] || fail "the program maps libraries for drawing title bars: $drawing"

# [2] The compositor goes away: the program says so and ends with status 3.
stop_weston
wait_for "$step_timeout" program_ended || fail "the program did not end when the compositor went away"
wait "$program_pid"
status=$?
program_pid=""
[[ $status -eq 3 ]] || fail "the program ended with exit code $status after losing the compositor, not 3"
grep -q "quindle: lost the connection to the Wayland compositor" "$work/program.log" ||
  fail "the program did not say that it lost the compositor: $(grep -v '^\[' "$work/program.log" | tail -n 3)"

# [3] Scale 2: twice the pixels in the buffer, half of them in surface units.
rm -rf "${XDG_RUNTIME_DIR:?}"/*
start_weston headless-backend.so --use-gl --width=1024 --height=768 --scale=2
start_program
wait_for "$step_timeout" log_has 'wp_viewport@[0-9]+\.set_destination\(' ||
  fail "at scale 2 the window has no viewport: $(grep -E 'create_buffer|set_buffer_scale' "$work/program.log" | head -n 3)"
read -r dest_w dest_h < <(grep -Eo 'set_destination\([0-9]+, [0-9]+\)' "$work/program.log" | head -n 1 | tr -dc '0-9 ')
wait_for "$step_timeout" has_toplevel || fail "at scale 2 the program gave no surface a toplevel role"
# The window's first present at scale 2: its whole buffer damaged.
shown_at_scale() {
  read -r buffer_w buffer_h < <(grep -Eo "wl_surface@$surface\.damage_buffer\(0, 0, [0-9]+, [0-9]+\)" "$work/program.log" |
                                head -n 1 | sed 's/.*(0, 0, \([0-9]*\), \([0-9]*\))/\1 \2/')
  [[ -n "${buffer_w:-}" ]]
}
wait_for "$step_timeout" shown_at_scale || fail "the window was not shown at scale 2"
((buffer_w == 2 * window_w && buffer_h == 2 * window_h)) ||
  fail "at scale 2 the buffer is ${buffer_w}x${buffer_h}, not twice the window's ${window_w}x${window_h}"
((dest_w == window_w && dest_h == window_h)) ||
  fail "at scale 2 the ${buffer_w}x${buffer_h} buffer is shown ${dest_w}x${dest_h} big, not ${window_w}x${window_h}"
# The screen, in the output's device pixels, shows the headless frame at
# scale 2 inside our title bar and border, and the switch's picture 52 x 32.
mkdir -p "$work/at2"
"$reference_tool" "$work/at2" 2 || fail "the headless reference run at scale 2 failed"
read -r switch_left switch_top switch_w switch_h < <(
  source "$work/at2/layout.sh" && echo "$switch_left $switch_top $switch_w $switch_h")
matches_at_2() {
  shoot_frame || return 1
  local shot=$work/last-shot.png
  # The border is as wide on every side, and the title bar above the client area.
  local border=$(((frame_w - buffer_w) / 2))
  client_x=$((frame_x + border))
  client_y=$((frame_y + frame_h - border - buffer_h))
  convert "$shot" -crop "${buffer_w}x${buffer_h}+${client_x}+${client_y}" +repage "$work/client.png" || return 1
  [[ $(compare -metric AE "$work/client.png" "$work/at2/window-start.ppm" null: 2>&1) == 0 ]]
}
if ! wait_for "$step_timeout" matches_at_2; then
  cp "$work/last-shot.png" "${TMPDIR:-/tmp}/wayland_test-shot-2.png" 2>/dev/null
  fail "at scale 2 the screen does not show the headless frame at scale 2 (screenshot kept as ${TMPDIR:-/tmp}/wayland_test-shot-2.png)"
fi
switch_size=$(convert "$work/client.png" -crop "$((switch_w - 2))x$((switch_h - 2))+$((switch_left + 1))+$((switch_top + 1))" \
  +repage -bordercolor '#F0F0F0' -border 1 -trim -format '%w %h' info:)
[[ "$switch_size" == "52 32" ]] || fail "at scale 2 the switch shows ${switch_size/ /x} device pixels, not 52x32"
echo "$test_name: at scale 2: buffer ${buffer_w}x${buffer_h} shown ${dest_w}x${dest_h}, switch ${switch_size/ /x}"
kill "$program_pid"
wait "$program_pid" 2>/dev/null
program_pid=""
echo "$test_name: passed"
