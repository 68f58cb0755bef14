#!/usr/bin/env bash
# The built program on weston's X11 backend inside Xvfb, driven with xdotool: clicks, keys, key repeat, title bar, Escape.
#
# wayland_input_test.sh QUINDLE DESKTOP_REFERENCE
#
# Weston runs as a window on a private Xvfb server and takes xdotool's
# pointer and keys as its seat's input. Where weston placed the program's
# window is read from the protocol traffic: the pointer is moved over the
# screen until the window's surface reports it, which gives the surface's
# offset.
#
# Weston's X11 backend turns the X pointer's motion into relative motion
# (the distance from the last place it saw) and clamps its own pointer to its
# output; only when the X pointer enters its window does it take the
# position as it is. Xvfb's pointer starts inside weston's window, which
# covers the screen where it appears, so whether weston ever saw an entry
# was down to timing, and its pointer could sit anywhere: the window was then
# "found" where it is not. So the X screen is larger than weston's output,
# and every move goes in from outside weston's window: weston takes each
# position as it is, whatever happened before. Steps: the window shows the headless frame and a cursor is set;
# a click on the switch opens a message box (a toplevel with the window as
# parent and an empty title) showing "Variable 1 = 1"; Enter dismisses it,
# and the window shows the switch on, presented by damaging only part of it;
# Tab held down repeats; the program's own title bar (weston draws none) is
# dragged and the window moves; Escape ends the program with exit code 0.
set -uo pipefail
quindle=${1:?usage: wayland_input_test.sh QUINDLE DESKTOP_REFERENCE}
reference_tool=${2:?usage: wayland_input_test.sh QUINDLE DESKTOP_REFERENCE}

source "$(dirname "$0")/weston_common.sh"
begin_test wayland_input_test weston Xvfb xdotool import convert compare identify
xvfb_pid=""
stop_extra() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
[[ -n "${KEEP_LOG:-}" ]] && trap 'cp "$work/program.log" "$KEEP_LOG"; end_test' EXIT
read_reference_layout

# Weston's output, at the X screen's top-left corner, and the X screen around it.
output_w=800
output_h=600
screen_w=$((output_w + 100))
screen_h=$((output_h + 100))

start_nested_xvfb "$screen_w" "$screen_h"

prepare_environment
start_weston_on_x "$output_w" "$output_h"

start_program
wait_for "$step_timeout" buffer_made "$window_w" "$window_h" ||
  fail "no buffer of the window's size ${window_w}x${window_h}: $(grep -v '^\[' "$work/program.log" | tail -n 3)"
surface=$(main_surface)

shot_number=0
take_screenshot() {
  shot_number=$((shot_number + 1))
  shot="$work/shot-$shot_number.png"
  import -display "$x_display" -window root "$shot"
}

# pointer_away X Y W H: the pointer off that rectangle (weston draws it into the screen).
pointer_away() {
  local x=5 y=5
  (($1 < output_w / 2)) && x=$((output_w - 5))
  (($2 < output_h / 2)) && y=$((output_h - 5))
  pointer_to "$x" "$y"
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

# locate_showing NAME SURFACE REFERENCE: finds SURFACE on the screen (in
# $left,$top) and checks that it shows REFERENCE there.
locate_showing() {
  locate "$2" || fail "$1: the pointer never entered the surface"
  pointer_away "$left" "$top"
  screen_shows "$1" "$left" "$top" "$3"
}

locate_showing "the window as it opens" "$surface" "$work/window-start.ppm"
wx=$left
wy=$top
log_has "wl_pointer@[0-9]+\.set_cursor\([0-9]+, wl_surface@" || fail "no cursor was set when the pointer entered"

read -r box_w < <(identify -format "%w\n" "$work/message-1.ppm")
read -r box_title_w box_title_h < <(identify -format "%w %h\n" "$work/title-box-active.ppm")

# title_shows NAME X Y REFERENCE: the screen shows REFERENCE-active.ppm or
# REFERENCE-inactive.ppm with its corner at X,Y.
title_shows() {
  local name=$1 x=$2 y=$3 reference=$4 size state
  size=$(identify -format "%wx%h" "$reference-active.ppm")
  local deadline=$((SECONDS + step_timeout))
  while ((SECONDS < deadline)); do
    take_screenshot
    convert "$shot" -crop "$size+$x+$y" +repage "$work/crop.png"
    for state in active inactive; do
      [[ $(compare -metric AE "$work/crop.png" "$reference-$state.ppm" null: 2>&1) == 0 ]] && return 0
    done
    sleep 0.2
  done
  cp "$shot" "${TMPDIR:-/tmp}/$test_name-${name// /-}-title.png" 2>/dev/null
  fail "$name: the title bar above it is not ours (screenshot kept in ${TMPDIR:-/tmp})"
}

# message_box NAME X Y REFERENCE: a click at X,Y of the window opens a message
# box with the window as its parent and no title, showing REFERENCE; Enter
# dismisses it.
toplevels=1
message_box() {
  local name=$1 reference=$4
  { pointer_to $((wx + $2)) $((wy + $3)) && xdo click 1; } || fail "$name: xdotool could not click"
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
  echo "$test_name: $name: the box's client area is at $left,$top; its owner's at $wx,$wy"
  # Above it, our own title bar: empty, with no button (active or not, as weston chose).
  title_shows "$name" $((left - (box_title_w - box_w) / 2)) $((top - box_title_h)) "$work/title-box"
  xdo key Return || fail "$name: xdotool could not type Enter"
  box_gone() { log_has "wl_surface@$box_surface\.destroy\(\)"; }
  wait_for "$step_timeout" box_gone || fail "$name: Enter did not dismiss the message box"
}

read -r window_title_w window_title_h < <(identify -format "%w %h\n" "$work/title-window-active.ppm")
title_shows "the window as it opens" $((wx - (window_title_w - window_w) / 2)) $((wy - window_title_h)) \
  "$work/title-window"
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
pointer_to $((wx + window_w / 2)) $((wy + window_h / 2)) && xdo click 1
wait_for "$step_timeout" keyboard_on "$surface" || fail "the window never got the keyboard"
sleep 0.3
repeats_before=$(grep -c "wl_surface@$surface\.damage_buffer" "$work/program.log")
xdo keydown Tab
sleep 1.5
xdo keyup Tab
sleep 0.3
repeats=$(( $(grep -c "wl_surface@$surface\.damage_buffer" "$work/program.log") - repeats_before ))
log_has 'wl_keyboard@[0-9]+\.repeat_info\(' || fail "weston sent no repeat rate"
((repeats >= 5)) || fail "holding Tab for 1.5 s moved the focus $repeats times: the key did not repeat"

# Weston draws no title bars: the program's own is a subsurface right above
# the window (28 pixels and a 1-pixel border at scale 1) with no buttons.
title_h=28
log_has "wl_subsurface@[0-9]+\.set_position\(-1, -$((title_h + 1))\)" ||
  fail "no title bar ${title_h} pixels high right above the window"
# Dragging it moves the window: the program asks weston to move it, and the
# window's surface is found further right and down.
pointer_to $((wx + 40)) $((wy - title_h / 2)) && xdo mousedown 1 || fail "xdotool could not press on the title bar"
wait_for "$step_timeout" log_has 'xdg_toplevel@[0-9]+\.move\(wl_seat@' ||
  fail "a press on the title bar did not ask the compositor to move the window"
xdo mousemove_relative -- 60 40 && sleep 0.2 && xdo mousemove_relative -- 20 10 && xdo mouseup 1 ||
  fail "xdotool could not drag the title bar"
sleep 0.3
locate "$surface" || fail "the pointer never entered the window after it was dragged"
((left > wx && top > wy)) || fail "dragging the title bar did not move the window (from $wx,$wy to $left,$top)"
wx=$left
wy=$top
! log_has 'xdg_toplevel@[0-9]+\.set_(maximized|minimized|fullscreen)\(' ||
  fail "the title bar asked to maximise or minimise the fixed-size dialog"

# Escape ends the program with exit code 0.
xdo key Escape || fail "xdotool could not type Escape"
wait_for "$step_timeout" program_ended || fail "Escape did not end the program"
wait "$program_pid"
status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "the program ended with exit code $status after Escape: $(grep -v '^\[' "$work/program.log" | tail -n 3)"

echo "$test_name: passed"
