# A private Xvfb for a test script, started and stopped by its process id. Sourced, not run.
#
# The script provides $work (its temporary folder) and fail MESSAGE.
# start_xvfb WxH [TIMEOUT_S]: a new Xvfb with a screen of that size at 24
#   bits; it picks a free display number and writes it to a pipe once it
#   accepts clients. Sets xvfb_pid and exports DISPLAY; its log is
#   $work/xvfb.log. Waits TIMEOUT_S seconds (10) for it.
# stop_xvfb: stops the one started, if any; safe from a cleanup trap.

xvfb_pid=""

start_xvfb() {
  local number_pipe="$work/display-number" number_fd display_number=""
  rm -f "$number_pipe"
  mkfifo "$number_pipe"
  exec {number_fd}<>"$number_pipe"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$1x24" 3>"$number_pipe" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t "${2:-10}" -u "$number_fd" display_number || true
  exec {number_fd}<&-
  [[ -n "$display_number" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$display_number"
}

stop_xvfb() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  xvfb_pid=""
}
