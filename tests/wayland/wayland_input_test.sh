#!/usr/bin/env bash
# The built program on weston's X11 backend inside Xvfb, driven with xdotool: clicks, keys, key repeat, Escape.
#
# wayland_input_test.sh QUINDLE DESKTOP_REFERENCE
#
# Weston runs as a window on a private Xvfb server and takes xdotool's
# pointer and keys as its seat's input. Where weston placed the program's
# window is read from the protocol traffic: the pointer is moved over the
# screen until the window's surface reports it, which gives the surface's
# offset. Steps: the window shows the headless frame and a cursor is set;
# a click on the switch opens a message box (a toplevel with the window as
# parent and an empty title) showing "Variable 1 = 1"; Enter dismisses it,
# and the window shows the switch on, presented by damaging only part of it;
# Tab held down repeats; Escape ends the program with exit code 0.
set -uo pipefail
test_name=wayland_input_test
quindle=${1:?usage: wayland_input_test.sh QUINDLE DESKTOP_REFERENCE}
reference_tool=${2:?usage: wayland_input_test.sh QUINDLE DESKTOP_REFERENCE}

for tool in weston Xvfb xdotool import convert compare identify; do
  command -v "$tool" >/dev/null || {
    echo "$test_name: FAILED: $tool is not installed (scripts/install-deps.sh --test installs it)" >&2
    exit 1
  }
done

work=$(mktemp -d)
source "$(dirname "$0")/weston_common.sh"
xvfb_pid=""
cleanup() {
  stop_started
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
[[ -n "${KEEP_LOG:-}" ]] && trap 'cp "$work/program.log" "$KEEP_LOG"; cleanup' EXIT
trap 'exit 1' INT TERM HUP

"$reference_tool" "$work" || fail "the headless reference run failed"
# shellcheck source=/dev/null
source "$work/layout.sh"

# Xvfb picks a free display number and writes it to the pipe once it accepts clients.
mkfifo "$work/display-number"
exec {number_fd}<>"$work/display-number"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$work/display-number" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_number=""
read -r -t "$step_timeout" -u "$number_fd" display_number
exec {number_fd}<&-
[[ -n "$display_number" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
x_display=":$display_number"

prepare_environment
# Weston itself is an X client; the program is not.
DISPLAY=$x_display start_weston x11-backend.so --width=800 --height=600
xdo() { DISPLAY=$x_display xdotool "$@"; }

start_program
wait_for "$step_timeout" buffer_made "$window_w" "$window_h" ||
  fail "no buffer of the window's size ${window_w}x${window_h}: $(grep -v '^\[' "$work/program.log" | tail -n 3)"
surface=$(main_surface)

# pointer_over SURFACE: the pointer is over SURFACE now, by the last enter or
# leave that SURFACE reported; its surface-local position is then in $sx,$sy.
pointer_over() {
  local last
  last=$(grep -E "wl_pointer@[0-9]+\.(enter\([0-9]+, wl_surface@$1, |leave\([0-9]+, wl_surface@$1\))" "$work/program.log" | tail -n 1)
  [[ "$last" == *".enter("* ]] || return 1
  # The position: from the last enter or motion, which every pointer of the client reports alike.
  read -r sx sy < <(grep -E "wl_pointer@[0-9]+\.(enter\([0-9]+, wl_surface@[0-9]+, |motion\([0-9]+, )" "$work/program.log" |
                    tail -n 1 | sed -E 's/.*, ([-0-9.]+), ([-0-9.]+)\)$/\1 \2/')
  sx=${sx%.*}
  sy=${sy%.*}
}

# locate SURFACE: moves the pointer over the screen until it is over SURFACE;
# the surface's top-left corner on the screen is then in $left,$top.
locate() {
  local x y
  for y in 300 250 350 200 400 150 450 100 500; do
    for x in 400 300 500 200 600 100 700; do
      xdo mousemove --sync "$x" "$y" || continue
      # Time for the compositor to tell the program, and for its log to show it.
      sleep 0.2
      pointer_over "$1" || continue
      # A motion of this very move may have come after the position was read.
      sleep 0.2
      pointer_over "$1" || continue
      left=$((x - sx))
      top=$((y - sy))
      return 0
    done
  done
  return 1
}

shot_number=0
take_screenshot() {
  shot_number=$((shot_number + 1))
  shot="$work/shot-$shot_number.png"
  import -display "$x_display" -window root "$shot"
}

# pointer_away X Y W H: the pointer off that rectangle (weston draws it into the screen).
pointer_away() {
  local x=5 y=5
  (($1 < 400)) && x=795
  (($2 < 300)) && y=595
  xdo mousemove --sync "$x" "$y"
  sleep 0.2
}

# screen_shows NAME X Y REFERENCE: the screen shows REFERENCE with its corner at X,Y (waiting for the repaint).
screen_shows() {
  local name=$1 x=$2 y=$3 reference=$4 size differing=""
  size=$(identify -format "%wx%h" "$reference")
  local deadline=$((SECONDS + step_timeout))
  while ((SECONDS < deadline)); do
    take_screenshot
    convert "$shot" -crop "$size+$x+$y" +repage "$work/crop.png"
    differing=$(compare -metric AE "$work/crop.png" "$reference" null: 2>&1)
    [[ "$differing" == 0 ]] && return 0
    sleep 0.2
  done
  cp "$shot" "${TMPDIR:-/tmp}/$test_name-${name// /-}.png" 2>/dev/null
  fail "$name: the screen differs from the headless frame in $differing pixels (kept in ${TMPDIR:-/tmp})"
}

# screen_matches X Y REFERENCE: the screen shows REFERENCE at X,Y within a few seconds.
screen_matches() {
  local size deadline=$((SECONDS + 3))
  size=$(identify -format "%wx%h" "$3")
  while ((SECONDS < deadline)); do
    take_screenshot
    convert "$shot" -crop "$size+$1+$2" +repage "$work/crop.png"
    [[ "$(compare -metric AE "$work/crop.png" "$3" null: 2>&1)" == 0 ]] && return 0
    sleep 0.2
  done
  return 1
}

# locate_showing NAME SURFACE REFERENCE: finds SURFACE on the screen (in
# $left,$top) and checks that it shows REFERENCE there. The place comes from
# the program's log of pointer events, which a busy machine may write late:
# a place that shows something else is read again, up to three times.
locate_showing() {
  local attempt
  for attempt in 1 2 3; do
    locate "$2" || fail "$1: the pointer never entered the surface"
    pointer_away "$left" "$top"
    screen_matches "$left" "$top" "$3" && return 0
  done
  screen_shows "$1" "$left" "$top" "$3"
}

locate_showing "the window as it opens" "$surface" "$work/window-start.ppm"
wx=$left
wy=$top
log_has "wl_pointer@[0-9]+\.set_cursor\([0-9]+, wl_surface@" || fail "no cursor was set when the pointer entered"

# message_box NAME X Y REFERENCE: a click at X,Y of the window opens a message
# box with the window as its parent and no title, showing REFERENCE; Enter
# dismisses it.
toplevels=1
message_box() {
  local name=$1 reference=$4
  xdo mousemove --sync $((wx + $2)) $((wy + $3)) click 1 || fail "$name: xdotool could not click"
  toplevels=$((toplevels + 1))
  box_opened() { [[ $(grep -Ec 'get_xdg_surface\(new id' "$work/program.log") -ge $toplevels ]]; }
  wait_for "$step_timeout" box_opened || fail "$name: no message box opened"
  box_surface=$(grep -Eo 'get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)' "$work/program.log" |
                sed -n "${toplevels}s/.*wl_surface@\([0-9]*\))/\1/p")
  [[ $(grep -Ec 'xdg_toplevel@[0-9]+\.set_parent\(xdg_toplevel@[0-9]+\)' "$work/program.log") -ge $((toplevels - 1)) ]] ||
    fail "$name: the message box has no parent"
  [[ $(grep -Ec 'xdg_toplevel@[0-9]+\.set_title\(""\)' "$work/program.log") -ge $((toplevels - 1)) ]] ||
    fail "$name: the message box's empty title was not kept"
  locate_showing "$name" "$box_surface" "$reference"
  xdo key Return || fail "$name: xdotool could not type Enter"
  box_gone() { log_has "wl_surface@$box_surface\.destroy\(\)"; }
  wait_for "$step_timeout" box_gone || fail "$name: Enter did not dismiss the message box"
}

message_box "check box 2" "$box2_x" "$box2_y" "$work/message-2.ppm"
damaged_before=$(grep -Ec "wl_surface@$surface\.damage_buffer" "$work/program.log")
message_box "the switch" "$switch_x" "$switch_y" "$work/message-1.ppm"
pointer_away "$wx" "$wy"
screen_shows "the window with the switch on" "$wx" "$wy" "$work/window-on.ppm"
partial() {
  tail -n +1 "$work/program.log" | grep -Eo "wl_surface@$surface\.damage_buffer\([0-9]+, [0-9]+, [0-9]+, [0-9]+\)" |
    tail -n +"$((damaged_before + 1))" | grep -vq "(0, 0, $window_w, $window_h)"
}
wait_for "$step_timeout" partial || fail "the switch's change was presented by damaging the whole window"

# Tab held down: the focus moves on at the compositor's repeat rate, so the window repaints again and again.
# A click on the window's empty middle gives it the keyboard, whatever weston did when the box went.
xdo mousemove --sync $((wx + window_w / 2)) $((wy + window_h / 2)) click 1
keyboard_here() {
  grep -E "wl_keyboard@[0-9]+\.(enter|leave)\([0-9]+, wl_surface@" "$work/program.log" | tail -n 1 |
    grep -q "enter([0-9]*, wl_surface@$surface,"
}
wait_for "$step_timeout" keyboard_here || fail "the window never got the keyboard"
sleep 0.3
repeats_before=$(grep -c "wl_surface@$surface\.damage_buffer" "$work/program.log")
xdo keydown Tab
sleep 1.5
xdo keyup Tab
sleep 0.3
repeats=$(( $(grep -c "wl_surface@$surface\.damage_buffer" "$work/program.log") - repeats_before ))
log_has 'wl_keyboard@[0-9]+\.repeat_info\(' || fail "weston sent no repeat rate"
((repeats >= 5)) || fail "holding Tab for 1.5 s moved the focus $repeats times: the key did not repeat"

# Escape ends the program with exit code 0.
xdo key Escape || fail "xdotool could not type Escape"
wait_for "$step_timeout" program_ended || fail "Escape did not end the program"
wait "$program_pid"
status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "the program ended with exit code $status after Escape: $(grep -v '^\[' "$work/program.log" | tail -n 3)"
echo "$test_name: passed"
