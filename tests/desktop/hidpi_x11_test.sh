#!/usr/bin/env bash
# The built program on a private Xvfb at a device scale of 2: from the desktop's settings, live, and from QUINDLE_SCALE.
#
# hidpi_x11_test.sh QUINDLE DESKTOP_REFERENCE
#
# [1] xsettingsd serves what a desktop at 200% serves (Gdk/WindowScalingFactor
#     2, Xft/DPI 196608, that is 192 DPI): the window is 1104 x 596 device
#     pixels, twice its 552 x 298, shows pixel for pixel the headless frame
#     at scale 2, and the switch's picture on the screen is 52 x 32; a click
#     at the switch's device pixels toggles it.
# [2] The settings go to 100% while the program runs (the file rewritten,
#     xsettingsd sent SIGHUP): the window is laid out again, 552 x 298, the
#     switch 26 x 16 and on.
# [3] QUINDLE_SCALE=2 wins over the desktop's 1: 1104 x 596 and the headless
#     frame at 2. [4] QUINDLE_SCALE=1000 is refused on standard error and the
#     window stays at 1.
set -uo pipefail

quindle=${1:?usage: hidpi_x11_test.sh QUINDLE DESKTOP_REFERENCE}
reference_tool=${2:?usage: hidpi_x11_test.sh QUINDLE DESKTOP_REFERENCE}
step_timeout=10

fail() {
  echo "hidpi_x11_test: FAILED: $*" >&2
  exit 1
}

for tool in Xvfb xsettingsd xdotool xwininfo import convert compare; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/install-deps.sh --test installs xvfb, xsettingsd, xdotool, x11-utils, imagemagick)"
done

work=$(mktemp -d) || { echo "hidpi_x11_test: FAILED: no temporary folder" >&2; exit 1; }
# shellcheck source=../../scripts/lib/desktop.sh
source "$(dirname "$0")/../../scripts/lib/desktop.sh"
settings_pid=""
stop_settings() {
  if [[ -n "$settings_pid" ]]; then
    kill "$settings_pid" 2>/dev/null
    wait "$settings_pid" 2>/dev/null
  fi
  settings_pid=""
}
trap 'stop_settings; cleanup_desktop' EXIT
trap 'exit 1' INT TERM HUP

mkdir -p "$work/at1" "$work/at2"
"$reference_tool" "$work/at1" 1 && "$reference_tool" "$work/at2" 2 || fail "the headless reference runs failed"

geometry() {
  xwininfo -id "$1" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF }
                           /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y, w, h }'
}
program_window=""
find_program_window() {
  program_window=$(xdotool search --onlyvisible --name '^Caption$' 2>/dev/null | head -n 1)
  [[ -n "$program_window" ]]
}
start_quindle() {
  "$quindle" >"$work/program.log" 2>&1 &
  program_pid=$!
  wait_for "$step_timeout" find_program_window || fail "$1: the window did not appear: $(cat "$work/program.log")"
}
# window_is W H: the program window's client area is that size (waiting for a new layout).
sized() { read -r wx wy ww wh < <(geometry "$program_window"); [[ "$ww $wh" == "$1 $2" ]]; }
window_is() {
  wait_for "$step_timeout" sized "$2" "$3" || fail "$1: the window is ${ww}x${wh}, not ${2}x${3}"
}
# The size of what the switch's region shows inside its edge (where the
# focus mark goes) that is not the window's face: the picture, in device pixels.
switch_size() {
  import -window root "$work/shot.png" || fail "import could not take a screenshot"
  convert "$work/shot.png" -crop "$((switch_w - 2))x$((switch_h - 2))+$((wx + switch_left + 1))+$((wy + switch_top + 1))" +repage \
    -bordercolor '#F0F0F0' -border 1 -trim -format '%w %h' info:
}
# shows NAME REFERENCE: the window shows the headless frame, pixel for pixel.
same_as() {
  import -window root "$work/shot.png" &&
    convert "$work/shot.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$work/window.png" &&
    [[ "$(compare -metric AE "$work/window.png" "$1" null: 2>&1)" == 0 ]]
}
shows() { wait_for "$step_timeout" same_as "$2" || fail "$1: the window differs from the headless frame at its scale"; }
switch_on() { [[ "$(convert "$work/shot.png" -crop 1x1+$((wx + switch_left + switch_w / 2 + switch_w / 5))+$((wy + switch_top + switch_h / 2)) -format '%[hex:p{0,0}]' info:)" == FFFFFF* ]]; }
end_program() { end_with_escape "$program_window" "the program" "$work/program.log" "$step_timeout"; }

unset WAYLAND_DISPLAY XDG_SESSION_TYPE QUINDLE_SCALE GDK_SCALE
start_xvfb 2560x1600 "$step_timeout"

# [1] The desktop at 200%.
printf 'Gdk/WindowScalingFactor 2\nXft/DPI 196608\n' >"$work/xsettingsd.conf"
xsettingsd -c "$work/xsettingsd.conf" >"$work/xsettingsd.log" 2>&1 &
settings_pid=$!
owns() { grep -q 'Took ownership of selection' "$work/xsettingsd.log"; }
wait_for "$step_timeout" owns || fail "xsettingsd did not take the settings selection: $(cat "$work/xsettingsd.log")"

# shellcheck source=/dev/null
source "$work/at2/layout.sh"
start_quindle "at 200%"
window_is "at 200%" 1104 596
shows "at 200%" "$work/at2/window-start.ppm"
size=$(switch_size)
[[ "$size" == "52 32" ]] || fail "at 200% the switch shows ${size/ /x} device pixels, not 52x32"
echo "hidpi_x11_test: at 200%: window ${ww}x${wh}, switch ${size/ /x}"
xdotool mousemove --sync --window "$program_window" "$switch_x" "$switch_y" click 1 || fail "xdotool could not click"
box=""
message_open() { box=$(xdotool search --onlyvisible --class quindle 2>/dev/null | grep -vx "$program_window" | head -n 1); [[ -n "$box" ]]; }
wait_for "$step_timeout" message_open || fail "a click on the switch at 200% opened no message box"
# Without a window manager the keyboard follows the pointer.
xdotool mousemove --sync --window "$box" 10 10 key Return || fail "xdotool could not type Enter"
message_closed() { [[ $(xdotool search --onlyvisible --class quindle 2>/dev/null | wc -l) -eq 1 ]]; }
wait_for "$step_timeout" message_closed || fail "Enter did not close the message box"

# [2] The desktop goes to 100% while the program runs.
printf 'Gdk/WindowScalingFactor 1\nXft/DPI 98304\n' >"$work/xsettingsd.conf"
kill -HUP "$settings_pid"
# shellcheck source=/dev/null
source "$work/at1/layout.sh"
window_is "back at 100%" 552 298
size=$(switch_size)
[[ "$size" == "26 16" ]] || fail "back at 100% the switch shows ${size/ /x} device pixels, not 26x16"
switch_on || fail "back at 100% the switch is no longer on"
echo "hidpi_x11_test: back at 100%: window ${ww}x${wh}, switch ${size/ /x}"
end_program

# [3] QUINDLE_SCALE=2 over the desktop's 100%.
# shellcheck source=/dev/null
source "$work/at2/layout.sh"
QUINDLE_SCALE=2 start_quindle "QUINDLE_SCALE=2"
window_is "QUINDLE_SCALE=2" 1104 596
shows "QUINDLE_SCALE=2" "$work/at2/window-start.ppm"
size=$(switch_size)
[[ "$size" == "52 32" ]] || fail "with QUINDLE_SCALE=2 the switch shows ${size/ /x} device pixels, not 52x32"
echo "hidpi_x11_test: QUINDLE_SCALE=2: window ${ww}x${wh}, switch ${size/ /x}"
end_program

# [4] A scale that makes no sense is refused, saying so.
QUINDLE_SCALE=1000 start_quindle "QUINDLE_SCALE=1000"
window_is "QUINDLE_SCALE=1000" 552 298
grep -q 'QUINDLE_SCALE: "1000" is outside' "$work/program.log" ||
  fail "QUINDLE_SCALE=1000 was not refused on standard error: $(cat "$work/program.log")"
end_program
echo "hidpi_x11_test: passed"
