#!/usr/bin/env bash
# The built program on GNOME's compositor, nested in a private Xvfb: our own title bar, and where its message box goes.
#
# mutter_test.sh QUINDLE DESKTOP_REFERENCE
#
# The compositor offers no xdg-decoration, so the program draws its own
# border and title bar: the screenshot (the X screen the nested compositor
# draws into) shows the headless client area with the headless painter's
# title bar above it. A click on the switch opens the message box: a
# toplevel with the window as its parent, marked modal through the
# compositor's gtk_shell1, which then centres it across its owner; its title
# bar is empty and has no button. Enter dismisses it and Escape ends the
# program with exit code 0. The compositor runs with its own D-Bus session;
# both are started and stopped by their process ids.
set -uo pipefail
test_name=mutter_test
quindle=${1:?usage: mutter_test.sh QUINDLE DESKTOP_REFERENCE}
reference_tool=${2:?usage: mutter_test.sh QUINDLE DESKTOP_REFERENCE}

for tool in mutter dbus-daemon Xvfb xdotool import convert compare identify; do
  command -v "$tool" >/dev/null || {
    echo "$test_name: FAILED: $tool is not installed (scripts/install-deps.sh --test installs it)" >&2
    exit 1
  }
done

work=$(mktemp -d) || { echo "$test_name: FAILED: no temporary folder" >&2; exit 1; }
source "$(dirname "$0")/weston_common.sh"
xvfb_pid=""
bus_pid=""
mutter_pid=""
cleanup() {
  stop_started
  local pid
  for pid in "$mutter_pid" "$bus_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

"$reference_tool" "$work" || fail "the headless reference run failed"
# shellcheck source=/dev/null
source "$work/layout.sh"
read -r title_w title_h < <(identify -format "%w %h\n" "$work/title-window-active.ppm")
read -r box_w box_h < <(identify -format "%w %h\n" "$work/message-1.ppm")
read -r box_title_w box_title_h < <(identify -format "%w %h\n" "$work/title-box-active.ppm")
border=$(((title_w - window_w) / 2))

start_nested_xvfb 1024 768

prepare_environment
socket=quindle-mutter
export WAYLAND_DISPLAY=$socket
# A session bus of its own: the compositor asks for names on it.
read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d ' ')
[[ -n "$bus_pid" ]] || fail "no private D-Bus session"
DBUS_SESSION_BUS_ADDRESS=$bus_address DISPLAY=$x_display \
  mutter --nested --wayland --no-x11 --wayland-display="$socket" >"$work/mutter.log" 2>&1 &
mutter_pid=$!
socket_ready() { [[ -S "$XDG_RUNTIME_DIR/$socket" ]] || { ! kill -0 "$mutter_pid" 2>/dev/null && return 2; false; }; }
wait_for "$step_timeout" socket_ready || fail "mutter did not start: $(tail -n 20 "$work/mutter.log")"

start_program
wait_for "$step_timeout" log_has 'xdg_toplevel@[0-9]+\.set_title\("Caption"\)' ||
  fail "no toplevel titled \"Caption\": $(tail -n 5 "$work/program.log")"
! log_has 'wl_registry@[0-9]+\.global\([0-9]+, "zxdg_decoration_manager_v1"' ||
  fail "mutter offers xdg-decoration here: this test expects it to draw no title bars"
wait_for "$step_timeout" log_has "wl_subsurface@[0-9]+\.set_position\(-$border, -$title_h\)" ||
  fail "the program made no title bar of its own above the window"

shot="$work/shot.png"
take_screenshot() { import -display "$x_display" -window root "$shot"; }

# title_matches X Y REFERENCE: the screenshot shows REFERENCE-active.ppm or
# REFERENCE-inactive.ppm with its corner at X,Y.
title_matches() {
  local state
  convert "$shot" -crop "$(identify -format "%wx%h" "$3-active.ppm")+$1+$2" +repage "$work/title.png" || return 1
  for state in active inactive; do
    [[ $(compare -metric AE "$work/title.png" "$3-$state.ppm" null: 2>&1) == 0 ]] && return 0
  done
  return 1
}

# The window: the face colour's box ends where the client area does (the
# caption's antialiased edge may hold that colour too, so only its bottom
# right corner counts); the client area shows the headless frame, our title
# bar sits above it.
window_shown() {
  take_screenshot || return 1
  local box
  box=$(convert "$shot" -fill black +opaque "#F0F0F0" -format "%@" info: 2>/dev/null)
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  wx=$((BASH_REMATCH[3] + BASH_REMATCH[1] - window_w))
  wy=$((BASH_REMATCH[4] + BASH_REMATCH[2] - window_h))
  convert "$shot" -crop "${window_w}x${window_h}+$wx+$wy" +repage "$work/client.png" || return 1
  [[ $(compare -metric AE "$work/client.png" "$work/window-start.ppm" null: 2>&1) == 0 ]] || return 1
  title_matches $((wx - border)) $((wy - title_h)) "$work/title-window"
}
if ! wait_for "$step_timeout" window_shown; then
  cp "$shot" "${TMPDIR:-/tmp}/$test_name-window.png" 2>/dev/null
  fail "the screen does not show the window in our title bar (kept in ${TMPDIR:-/tmp}/$test_name-window.png)"
fi

# The message box, marked modal: where the pointer enters it gives its place.
xdo mousemove --sync $((wx + switch_x)) $((wy + switch_y)) && xdo click 1 || fail "xdotool could not click the switch"
box_opened() { [[ $(grep -Ec 'get_xdg_surface\(new id' "$work/program.log") -ge 2 ]]; }
wait_for "$step_timeout" box_opened || fail "a click on the switch opened no message box"
box_surface=$(grep -Eo 'get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)' "$work/program.log" |
              sed -n '2s/.*wl_surface@\([0-9]*\))/\1/p')
log_has 'xdg_toplevel@[0-9]+\.set_parent\(xdg_toplevel@' || fail "the message box has no parent"
log_has 'gtk_surface1@[0-9]+\.set_modal\(\)' || fail "the message box was not marked modal"
sleep 0.5
located=""
for y in $((wy + 40)) $((wy + 80)) $((wy + 120)) $((wy + 160)) $((wy + 200)) $((wy + 240)); do
  mark=$(wc -l <"$work/program.log")
  xdo mousemove --sync $((wx + window_w / 2)) "$y" || fail "xdotool could not move the pointer"
  sleep 0.3
  line=$(tail -n +"$((mark + 1))" "$work/program.log" |
         grep -E "wl_pointer@[0-9]+\.enter\([0-9]+, wl_surface@$box_surface, [-0-9.]+, [-0-9.]+\)$" | tail -n 1)
  [[ -n "$line" ]] || continue
  read -r sx sy < <(sed -E 's/.*, ([-0-9.]+), ([-0-9.]+)\)$/\1 \2/' <<<"$line")
  bx=$((wx + window_w / 2 - ${sx%.*}))
  by=$((y - ${sy%.*}))
  located=yes
  break
done
[[ -n "$located" ]] || fail "the pointer never entered the message box over the middle of its owner"
# Centred across its owner, to a pixel (the sizes may differ by an odd number).
offset=$(((bx + box_w / 2) - (wx + window_w / 2)))
((offset >= -1 && offset <= 1)) ||
  fail "the message box is not centred across its owner: its middle is $offset pixels off (box at $bx,$by, owner at $wx,$wy)"
echo "$test_name: the message box's client area is at $bx,$by; its owner's at $wx,$wy"
xdo mousemove --sync 5 5
sleep 0.3
box_title_shown() {
  take_screenshot && title_matches $((bx - (box_title_w - box_w) / 2)) $((by - box_title_h)) "$work/title-box"
}
if ! wait_for "$step_timeout" box_title_shown; then
  cp "$shot" "${TMPDIR:-/tmp}/$test_name-box.png" 2>/dev/null
  fail "the message box's title bar is not ours, empty (kept in ${TMPDIR:-/tmp}/$test_name-box.png)"
fi

xdo key Return || fail "xdotool could not type Enter"
box_gone() { log_has "wl_surface@$box_surface\.destroy\(\)"; }
wait_for "$step_timeout" box_gone || fail "Enter did not dismiss the message box"
xdo key Escape || fail "xdotool could not type Escape"
wait_for "$step_timeout" program_ended || fail "Escape did not end the program"
wait "$program_pid"
status=$?
program_pid=""
[[ $status -eq 0 ]] || fail "the program ended with exit code $status after Escape"
echo "$test_name: passed"
