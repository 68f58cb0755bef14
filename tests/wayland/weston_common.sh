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
