# What the Wayland tests share: their start and end, a private weston or sway, the program under WAYLAND_DEBUG, waiting with a bound.
# Sourced by each tests/wayland/*.sh, which then calls begin_test.

step_timeout=15   # seconds for one thing to happen
socket=quindle-test
weston_pid=""
sway_pid=""
program_pid=""

fail() {
  echo "${test_name:-wayland test}: FAILED: $*" >&2
  exit 1
}

# begin_test NAME TOOL...: names the test in its messages, fails at once when
# a tool it needs is not installed, and makes its temporary folder $work;
# at exit, end_test stops what the test started and removes the folder. A
# test that starts more defines stop_extra, which end_test calls too.
begin_test() {
  test_name=$1
  shift
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh --test installs it)"
  done
  work=$(mktemp -d) || fail "no temporary folder"
  trap end_test EXIT
  trap 'exit 1' INT TERM HUP
}

end_test() {
  stop_started
  stop_sway
  if declare -F stop_extra >/dev/null; then stop_extra; fi
  rm -rf "$work"
}

# read_reference_layout: runs $reference_tool, the program on the headless
# display, which writes the window's size and its controls' places to
# $work/layout.sh, and reads them (window_w, window_h, switch_x, ...).
read_reference_layout() {
  "$reference_tool" "$work" || fail "the headless reference run failed"
  # shellcheck source=/dev/null
  source "$work/layout.sh"
}

# The processes this test started, by their ids; then its files.
stop_started() {
  if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  if [[ -n "$weston_pid" ]] && kill -0 "$weston_pid" 2>/dev/null; then
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
  fi
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds or the time is up.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# A runtime directory of our own, as the protocol asks (mode 0700), and no X display.
prepare_environment() {
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  unset DISPLAY WAYLAND_SOCKET QUINDLE_DISPLAY
  export WAYLAND_DISPLAY=$socket
}

# start_weston BACKEND ARGS...: weston on its own socket, with the GL renderer
# (llvmpipe) so that screenshots show client buffers.
start_weston() {
  local backend=$1
  shift
  # A plain background and no panel, so that nothing on the screen but the
  # window has the window's colours.
  printf '[shell]\nbackground-color=0xff204060\npanel-position=none\n' >"$work/weston.ini"
  weston --config="$work/weston.ini" --backend="$backend" --socket="$socket" --idle-time=0 --debug "$@" \
    >"$work/weston.log" 2>&1 &
  weston_pid=$!
  socket_ready() { [[ -S "$XDG_RUNTIME_DIR/$socket" ]] || { ! kill -0 "$weston_pid" 2>/dev/null && return 2; false; }; }
  wait_for "$step_timeout" socket_ready || fail "weston did not start: $(tail -n 20 "$work/weston.log")"
  kill -0 "$weston_pid" 2>/dev/null || fail "weston ended: $(tail -n 20 "$work/weston.log")"
}

stop_weston() {
  kill "$weston_pid" 2>/dev/null
  wait "$weston_pid" 2>/dev/null
  weston_pid=""
}

# start_program: the program with its protocol traffic in $work/program.log.
start_program() {
  # There before the program starts, so that reading it at once finds it.
  : >"$work/program.log"
  WAYLAND_DEBUG=1 "$quindle" >"$work/program.out" 2>"$work/program.log" &
  program_pid=$!
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# log_has REGEX: the program's protocol traffic holds a line matching REGEX.
log_has() { grep -Eq "$1" "$work/program.log"; }

# The program's main surface: the first one it gave a toplevel role.
main_surface() { grep -Eo 'get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)' "$work/program.log" | sed -n '1s/.*wl_surface@\([0-9]*\))/\1/p'; }

# buffer_made W H: a wl_buffer of W x H pixels was made.
buffer_made() { log_has "create_buffer\(new id wl_buffer@[0-9]+, 0, $1, $2, "; }

# Weston as a window on an X server (its X11 backend), driven with xdotool.
# The caller starts the X server and sets x_display, and screen_w and
# screen_h, its screen's size: larger than weston's output on both sides, so
# that a point of the screen lies outside weston's window.
#
# Weston's X11 backend turns the X pointer's motion into relative motion and
# clamps its own pointer to its output; only when the X pointer enters its
# window does it take the position as it is. So every move goes in from
# outside weston's window, and weston takes each position as given, whatever
# happened before.

# start_nested_xvfb W H: an Xvfb of W x H for a compositor to run in, as
# users start one (it resets when its last client leaves: the compositor
# stays connected); sets x_display and xvfb_pid, leaves DISPLAY alone.
start_nested_xvfb() {
  local number_fd display_number=""
  mkfifo "$work/display-number"
  exec {number_fd}<>"$work/display-number"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "${1}x${2}x24" 3>"$work/display-number" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t "$step_timeout" -u "$number_fd" display_number
  exec {number_fd}<&-
  [[ -n "$display_number" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  x_display=":$display_number"
}

# start_weston_on_x W H: weston on $x_display with an output of W x H at the
# screen's top-left corner (sets output_w, output_h). Weston itself is an X
# client; the program is not.
start_weston_on_x() {
  output_w=$1
  output_h=$2
  ((screen_w > output_w && screen_h > output_h)) || fail "the X screen is not larger than weston's output"
  DISPLAY=$x_display start_weston x11-backend.so --width="$output_w" --height="$output_h"
}

xdo() { DISPLAY=$x_display xdotool "$@"; }

# pointer_to X Y: the pointer at X,Y of weston's output, entering weston's
# window from outside so that weston takes the position as it is.
pointer_to() {
  xdo mousemove --sync $((screen_w - 1)) $((screen_h - 1)) && xdo mousemove --sync "$1" "$2"
}

# entered_after MARK: the pointer entered one of the program's surfaces
# after line MARK of the log; the last such surface is then in $entered,
# the position on it in $sx,$sy.
entered_after() {
  local line
  line=$(tail -n +"$(($1 + 1))" "$work/program.log" |
         grep -E "wl_pointer@[0-9]+\.enter\([0-9]+, wl_surface@[0-9]+, [-0-9.]+, [-0-9.]+\)$" | tail -n 1) || true
  [[ -n "$line" ]] || return 1
  read -r entered sx sy < <(sed -E 's/.*wl_surface@([0-9]+), ([-0-9.]+), ([-0-9.]+)\)$/\1 \2 \3/' <<<"$line")
  sx=${sx%.*}
  sy=${sy%.*}
}

# probe SURFACE X Y CHECKS: moves the pointer to X,Y; true when SURFACE
# reports the pointer entering (its position in $sx,$sy). False as soon as
# another surface of the program reports it, or after CHECKS looks at the log
# 50 ms apart (the point is on none of the program's surfaces).
probe() {
  local mark tries
  mark=$(wc -l <"$work/program.log")
  pointer_to "$2" "$3" || return 1
  for ((tries = 0; tries < $4; tries++)); do
    if entered_after "$mark"; then
      [[ "$entered" == "$1" ]] && return 0
      return 1
    fi
    sleep 0.05
  done
  return 1
}

# locate SURFACE: moves the pointer over weston's output, from its middle
# outwards, until it is over SURFACE; the surface's top-left corner on the
# screen is then in $left,$top. A first pass waits briefly at each point; a
# busy machine gets a slower one.
locate() {
  local x y checks step ys=() xs=()
  ys=($((output_h / 2)))
  for ((step = 50; output_h / 2 - step >= 100; step += 50)); do
    ys+=($((output_h / 2 - step)) $((output_h / 2 + step)))
  done
  xs=($((output_w / 2)))
  for ((step = 100; output_w / 2 - step >= 100; step += 100)); do
    xs+=($((output_w / 2 - step)) $((output_w / 2 + step)))
  done
  for checks in 5 40; do
    for y in "${ys[@]}"; do
      for x in "${xs[@]}"; do
        probe "$1" "$x" "$y" "$checks" || continue
        left=$((x - sx))
        top=$((y - sy))
        # A line of an earlier move logged late would give a wrong place: a
        # move to a point of the surface so found must report just that point.
        probe "$1" $((left + 5)) $((top + 5)) $((step_timeout * 20)) && ((sx == 5 && sy == 5)) && return 0
      done
    done
  done
  return 1
}

# keyboard_on SURFACE: the keyboard's last enter or leave put it on SURFACE.
keyboard_on() {
  grep -E "wl_keyboard@[0-9]+\.(enter|leave)\([0-9]+, wl_surface@" "$work/program.log" | tail -n 1 |
    grep -q "enter([0-9]*, wl_surface@$1,"
}

# start_sway: a headless sway with a config of its own (no Xwayland, no bar),
# as nobody when the test runs as root (sway refuses root); sets sway_pid,
# WAYLAND_DISPLAY and ipc_socket. The caller stops it with stop_sway.
start_sway() {
  printf 'xwayland disable\ndefault_border normal\n' >"$work/sway.config"
  local as_user=()
  if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 0711 "$work"
    chmod 0644 "$work/sway.config"
    chown nobody:nogroup "$XDG_RUNTIME_DIR"
  fi
  # The headless backend with the software renderer: no screen, no input
  # devices, no GPU. setpriv executes sway, so its id is sway's.
  env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman HOME="$XDG_RUNTIME_DIR" \
    "${as_user[@]}" sway --config "$work/sway.config" >"$work/sway.log" 2>&1 &
  sway_pid=$!
  # Sway names its own sockets: the first wayland-N, and its IPC socket.
  sway_sockets_ready() {
    kill -0 "$sway_pid" 2>/dev/null || return 2
    wayland_socket=$(cd "$XDG_RUNTIME_DIR" && ls wayland-[0-9]* 2>/dev/null | grep -v '\.lock$' | head -n 1)
    ipc_socket=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*."$sway_pid".sock 2>/dev/null | head -n 1)
    [[ -S "$XDG_RUNTIME_DIR/$wayland_socket" && -S "$ipc_socket" ]]
  }
  wait_for "$step_timeout" sway_sockets_ready || fail "sway did not start: $(tail -n 20 "$work/sway.log")"
  export WAYLAND_DISPLAY=$wayland_socket
}

# stop_sway: stops the sway that start_sway started, if it still runs.
stop_sway() {
  if [[ -n "${sway_pid:-}" ]] && kill -0 "$sway_pid" 2>/dev/null; then
    kill "$sway_pid" 2>/dev/null
    wait "$sway_pid" 2>/dev/null
  fi
}
