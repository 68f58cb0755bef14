#!/usr/bin/env bash
# The built program on a private Xvfb server: clicks and keys with xdotool, checked from screenshots.
#
# desktop_test.sh QUINDLE DESKTOP_REFERENCE
#
# DESKTOP_REFERENCE runs the same steps on the headless display and writes
# the layout (where to click) and the frames the screen should show, so that
# no pixel position is written down here. Steps: the window opens, with no
# Wayland library loaded (those come with the Wayland display only) and no
# Xinerama library (RandR lists the monitors); a click
# on check box 4 shows a message box, Enter dismisses it; a click on the
# switch shows the box for variable 1, Enter dismisses it and the knob is at
# the right; a click on Close ends the program with exit code 0.
#
# Then a second run, from the keyboard, on a 2560x1024 screen split into two
# monitors: the window lies inside one monitor, centred in it; xprop shows
# its class, process id and machine; Tab and Space toggle the switch; Space
# held for a second on check box 4 shows one message box; Enter on the
# focused Close button ends the program with exit code 0.
set -uo pipefail

quindle=${1:?usage: desktop_test.sh QUINDLE DESKTOP_REFERENCE}
reference_tool=${2:?usage: desktop_test.sh QUINDLE DESKTOP_REFERENCE}
step_timeout=10   # seconds for one thing to appear on the screen
exit_timeout=10   # seconds for the program to end after Close

fail() {
  echo "desktop_test: FAILED: $*" >&2
  exit 1
}

for tool in Xvfb xdotool xwininfo xprop xrandr import convert compare identify; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/install-deps.sh --test installs xvfb, xdotool, x11-utils, x11-xserver-utils, imagemagick)"
done

work=$(mktemp -d) || { echo "desktop_test: FAILED: no temporary folder" >&2; exit 1; }
# shellcheck source=../../scripts/lib/desktop.sh
source "$(dirname "$0")/../../scripts/lib/desktop.sh"
trap cleanup_desktop EXIT
trap 'exit 1' INT TERM HUP

"$reference_tool" "$work" || fail "the headless reference run failed"
# shellcheck source=/dev/null
source "$work/layout.sh"

start_xvfb 1280x800 "$step_timeout"

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds or the time is
# up; a program that ends meanwhile is a failure, unless that is awaited.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    if [[ "$1" != program_ended ]] && program_ended; then
      wait "$program_pid"
      local status=$?
      program_pid=""
      fail "the program ended early, with exit code $status: $(cat "$work/program.log")"
    fi
    sleep 0.05
  done
}

# The ids of the top-level windows that are mapped, one a line.
mapped_windows() {
  xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }' | while read -r id; do
    xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" && echo "$id"
  done
}

# geometry ID: prints "X Y W H" of a window on the screen.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                           /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

shot_number=0
# take_screenshot: the whole screen into a new file, named in $shot.
take_screenshot() {
  shot_number=$((shot_number + 1))
  shot="$work/shot-$shot_number.png"
  import -window root "$shot" || fail "import could not take a screenshot"
}

# differing SHOT X Y W H REFERENCE: prints in how many pixels that part of SHOT differs from REFERENCE.
differing() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage "$work/crop.png" || { echo "unreadable"; return; }
  local measured
  measured=$(compare -metric AE "$work/crop.png" "$6" null: 2>&1)
  if [[ "$measured" =~ ^[0-9.e+]+$ ]]; then
    awk -v n="$measured" 'BEGIN { print int(n) }'
  else
    echo "unknown ($measured)"  # for example, the sizes differ
  fi
}

# screen_shows NAME X Y W H REFERENCE: the screen shows REFERENCE at that
# place (waiting for the repaint); the screenshot that shows it is in $shot.
screen_shows() {
  local name=$1 count
  shift
  local deadline=$((SECONDS + step_timeout))
  while :; do
    take_screenshot
    count=$(differing "$shot" "$@")
    [[ "$count" == 0 ]] && return 0
    ((SECONDS < deadline)) || break
    sleep 0.1
  done
  local kept="${TMPDIR:-/tmp}/desktop_test-${name// /-}.png"
  cp "$shot" "$kept" 2>/dev/null
  fail "$name: the screen differs from the headless frame, pixels differing: $count (screenshot kept as $kept)"
}

# click_window ID X Y: the pointer to client point X,Y of window ID, then a left click.
click_window() {
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1 || fail "xdotool could not click at $2,$3"
}

# The message box that is open now: its id in $box.
find_message_box() {
  box=""
  local id
  for id in $(mapped_windows); do
    [[ "$id" != "$program_window" ]] && box=$id
  done
  [[ -n "$box" ]]
}
no_message_box() { ! find_message_box; }

# check_message_box NAME REFERENCE BEFORE: a box appeared that shows REFERENCE,
# over a part of the screen that showed something else in the screenshot BEFORE.
check_message_box() {
  local name=$1 reference=$2 before=$3
  wait_for "$step_timeout" find_message_box || fail "$name: no message box appeared"
  read -r bx by bw bh < <(geometry "$box")
  local size
  size=$(identify -format "%w %h" "$reference")
  [[ "$bw $bh" == "$size" ]] || fail "$name: the message box is ${bw}x${bh}, the headless one ${size/ /x}"
  [[ "$(differing "$before" "$bx" "$by" "$bw" "$bh" "$reference")" != 0 ]] ||
    fail "$name: the screen showed the box's face before the box was opened"
  screen_shows "$name" "$bx" "$by" "$bw" "$bh" "$reference"
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --sync --window "$box" $((bw / 2)) $((bh / 2)) key Return ||
    fail "$name: xdotool could not type Enter"
  wait_for "$step_timeout" no_message_box || fail "$name: Enter did not dismiss the message box"
}

# knob_side SHOT: "right" or "left", from the switch's pixels: the white knob
# lies on one side of the switch's middle and the blue track on the other.
knob_side() {
  local middle=$((switch_left + switch_w / 2))
  convert "$1" -crop "${switch_w}x${switch_h}+$((wx + switch_left))+$((wy + switch_top))" +repage txt:- |
    awk -v offset="$switch_left" -v middle="$middle" -F'[,: ]+' '
      /^#/ { next }
      { x = $1 + offset; colour = toupper($0) }
      colour ~ /#FFFFFF/ { if (x < middle) white_left++; else white_right++ }
      colour ~ /#3C76B1/ { if (x < middle) blue_left++; else blue_right++ }
      END {
        if (white_right > white_left && blue_left > blue_right) print "right"
        else if (white_left > white_right && blue_right > blue_left) print "left"
        else printf "unclear (white %d left, %d right; track %d left, %d right)\n", white_left, white_right, blue_left, blue_right
      }'
}

# The X11 session the program should find, whatever session runs the test.
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
echo "desktop_test: Xvfb on $DISPLAY, running $quindle"
"$quindle" >"$work/program.log" 2>&1 &
program_pid=$!

program_window=""
find_program_window() { program_window=$(xdotool search --name '^Caption$' 2>/dev/null | head -n 1); [[ -n "$program_window" ]]; }
wait_for "$step_timeout" find_program_window || fail "the program window \"Caption\" did not appear: $(cat "$work/program.log")"
program_window=$(printf '0x%x' "$program_window")
read -r wx wy ww wh < <(geometry "$program_window")
[[ "$ww $wh" == "$window_w $window_h" ]] || fail "the program window is ${ww}x${wh}, the headless one ${window_w}x${window_h}"
wayland_libraries=$(grep -oE '[^/]*(wayland|decor|xkbcommon)[^/]*\.so[^ ]*$' "/proc/$program_pid/maps" | sort -u)
[[ -z "$wayland_libraries" ]] || fail "the program on X11 loaded Wayland libraries: $(echo $wayland_libraries)"
# Xinerama is asked only where RandR lists no monitor, and Xvfb's RandR lists one.
xinerama_libraries=$(grep -oE '[^/]*(Xinerama|Xext)[^/]*\.so[^ ]*$' "/proc/$program_pid/maps" | sort -u)
[[ -z "$xinerama_libraries" ]] || fail "the program loaded Xinerama's libraries on a server with RandR: $(echo $xinerama_libraries)"

screen_shows "the window as it opens" "$wx" "$wy" "$ww" "$wh" "$work/window-start.ppm"
start=$shot
side=$(knob_side "$start")
[[ "$side" == left ]] || fail "the switch does not start off: the knob is $side"

click_window "$program_window" "$box2_x" "$box2_y"
check_message_box "check box 4" "$work/message-2.ppm" "$start"

take_screenshot
click_window "$program_window" "$switch_x" "$switch_y"
check_message_box "the switch" "$work/message-1.ppm" "$shot"

screen_shows "the window with the switch on" "$wx" "$wy" "$ww" "$wh" "$work/window-on.ppm"
side=$(knob_side "$shot")
[[ "$side" == right ]] || fail "the knob is not at the right after the switch was clicked: it is $side"

click_window "$program_window" "$close_x" "$close_y"
wait_for "$exit_timeout" program_ended || fail "the program did not end within $exit_timeout s after a click on Close"
wait "$program_pid"
status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "the program ended with exit code $status: $(cat "$work/program.log")"
echo "desktop_test: the mouse run passed"

# The keyboard run, on two monitors.
stop_xvfb
# -noreset: the monitors xrandr sets are the server's state, which a reset
# drops as xrandr, its last client, leaves (a desktop session keeps clients).
start_xvfb 2560x1024 "$step_timeout" -noreset
xrandr --setmonitor left 1280/338x1024/270+0+0 none >/dev/null || fail "xrandr could not make the left monitor"
xrandr --setmonitor right 1280/338x1024/270+1280+0 none >/dev/null || fail "xrandr could not make the right monitor"
xdotool mousemove --sync 100 100 || fail "xdotool could not move the pointer"
echo "desktop_test: Xvfb on $DISPLAY split into two monitors, running $quindle"
"$quindle" >"$work/program.log" 2>&1 &
program_pid=$!
wait_for "$step_timeout" find_program_window || fail "the program window \"Caption\" did not appear: $(cat "$work/program.log")"
program_window=$(printf '0x%x' "$program_window")
read -r wx wy ww wh < <(geometry "$program_window")

inside=""
for monitor in "0 1280" "1280 1280"; do
  read -r mx mw <<<"$monitor"
  if ((wx >= mx && wx + ww <= mx + mw && wy >= 0 && wy + wh <= 1024)); then
    inside=$mx
    dx=$((2 * wx + ww - 2 * mx - mw))  # twice the distance between the centres
    dy=$((2 * wy + wh - 1024))
    ((dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4)) ||
      fail "the window at ${wx},${wy} (${ww}x${wh}) is not centred in the monitor at x ${mx}"
  fi
done
[[ -n "$inside" ]] || fail "the window at ${wx},${wy} (${ww}x${wh}) straddles the monitors"

hints=$(xprop -id "$program_window" WM_CLASS _NET_WM_PID WM_CLIENT_MACHINE)
grep -qx 'WM_CLASS(STRING) = "quindle", "Quindle"' <<<"$hints" || fail "WM_CLASS is wrong: $hints"
grep -qx "_NET_WM_PID(CARDINAL) = $program_pid" <<<"$hints" || fail "_NET_WM_PID is not $program_pid: $hints"
grep -qx "WM_CLIENT_MACHINE(STRING) = \"$(hostname)\"" <<<"$hints" || fail "WM_CLIENT_MACHINE is wrong: $hints"

# Without a window manager the keyboard follows the pointer. Tab from Close
# reaches the switch; Space toggles it.
xdotool mousemove --sync --window "$program_window" 1 1 || fail "xdotool could not move the pointer"
take_screenshot
before=$shot
[[ "$(knob_side "$before")" == left ]] || fail "the switch does not start off"
xdotool key Tab key space || fail "xdotool could not type Tab and Space"
check_message_box "Tab and Space on the switch" "$work/message-1.ppm" "$before"
xdotool mousemove --sync --window "$program_window" 1 1 || fail "xdotool could not move the pointer"
take_screenshot
side=$(knob_side "$shot")
[[ "$side" == right ]] || fail "the knob is not at the right after Tab and Space: it is $side"

# Space held for a second on check box 4 (auto-repeat sends presses meanwhile): one message box.
xdotool key Tab || fail "xdotool could not type Tab"
xdotool keydown space && sleep 1 && xdotool keyup space || fail "xdotool could not hold Space"
take_screenshot
check_message_box "Space held on check box 4" "$work/message-2.ppm" "$before"
xdotool mousemove --sync --window "$program_window" 1 1 || fail "xdotool could not move the pointer"
sleep 1
no_message_box || fail "holding Space showed more than one message box"

# Tab comes round to Close; Enter presses it.
xdotool key Tab key Return || fail "xdotool could not type Tab and Enter"
wait_for "$exit_timeout" program_ended || fail "the program did not end within $exit_timeout s after Enter on Close"
wait "$program_pid"
status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "the program ended with exit code $status after Enter on Close: $(cat "$work/program.log")"
echo "desktop_test: passed"
