# A private Xvfb and a program on it, for a test script: started and stopped by process id. Sourced, not run.
#
# The script provides $work (its temporary folder) and fail MESSAGE.
# start_xvfb WxH [TIMEOUT_S [ARGUMENT...]]: a new Xvfb with a screen of that
#   size at 24 bits, started as users start one (it resets when its last
#   client leaves), with the ARGUMENTs added; it picks a free display number
#   and writes it to a pipe once it accepts clients. Sets xvfb_pid and
#   exports DISPLAY; its log is $work/xvfb.log. Waits TIMEOUT_S seconds (10) for it.
# stop_xvfb: stops the one started, if any.
# The script starts its program in the background and sets program_pid.
# stop_program: ends that program if it still runs.
# end_with_escape WINDOW NAME LOG TIMEOUT_S: presses Escape in WINDOW; the
#   program (called NAME in messages) must end within TIMEOUT_S seconds with
#   exit status 0, or the script fails showing LOG.
# cleanup_desktop: stop_program, stop_xvfb and removes $work; for an EXIT trap.
# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds or the time is up.

xvfb_pid=""
program_pid=""

start_xvfb() {
  local number_pipe="$work/display-number" number_fd display_number=""
  rm -f "$number_pipe"
  mkfifo "$number_pipe"
  exec {number_fd}<>"$number_pipe"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "$1x24" "${@:3}" 3>"$number_pipe" >"$work/xvfb.log" 2>&1 &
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

stop_program() {
  if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
}

end_with_escape() {
  local window=$1 name=$2 log=$3 timeout_s=$4 deadline status=0
  # xdotool sends the key's press and then its release; the program may have
  # closed its window on the press already, which makes the release fail, so
  # xdotool's own status counts only while the program runs on.
  if ! xdotool key --window "$window" Escape >"$work/xdotool.log" 2>&1; then
    sleep 0.5
    if kill -0 "$program_pid" 2>/dev/null; then fail "xdotool could not send Escape: $(cat "$work/xdotool.log")"; fi
  fi
  deadline=$((SECONDS + timeout_s))
  while kill -0 "$program_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "$name did not end within $timeout_s s of Escape"
    sleep 0.05
  done
  wait "$program_pid" || status=$?
  program_pid=""
  [[ $status -eq 0 ]] || fail "$name ended with exit status $status: $(cat "$log")"
}

cleanup_desktop() {
  stop_program
  stop_xvfb
  rm -rf "$work"
}

wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
