#!/usr/bin/env bash
# What a screen reader says of the built program: Orca on a private D-Bus session, the program on Xvfb under openbox.
#
# orca_test.sh QUINDLE SCENARIO
#
# Scenarios (each a test of its own):
#   orca-first      Orca runs, then the program starts
#   program-first   the program runs, then Orca starts (the session's switch turns on late)
#   orca-restart    Orca killed and started again while the program runs
#   registry-restart  the registry is killed and a new one started: the program is on its tree
#   where-am-i      Orca's where-am-I key speaks the focused control, and the program does not act on the key
#   focus-away      another window takes the focus and gives it back: the dialog and its focused
#                   control are announced again
#   switch          the session's accessibility switch turned on, off and on while the program runs
#   launcher-stopped  the bus launcher does not answer (SIGSTOP): the program starts and works, and
#                   connects once the launcher answers again and the switch changes
#
# Speech is made unavailable (SPEECHD_ADDRESS names no socket), so Orca never
# blocks on audio and writes each utterance as a "SPEECH OUTPUT:" line of its
# debug file, which the checks read. Every process the test starts, and those
# they start (the accessibility bus, the registry, Orca's helpers), carries a
# mark in its environment; at the end they are stopped by process id.
# Exit status 77 (skipped) only when Orca or openbox is missing.
set -uo pipefail

quindle=${1:?usage: orca_test.sh QUINDLE SCENARIO}
scenario=${2:?usage: orca_test.sh QUINDLE SCENARIO}
timeout_s=30  # generous: Orca is slow to start on a loaded machine

fail() {
  echo "orca_test ($scenario): FAILED: $*" >&2
  [[ -n "${orca_log:-}" && -f "$orca_log" ]] && { echo "--- what Orca said:" >&2; speech >&2; }
  exit 1
}

for tool in orca openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "orca_test: SKIPPED: $tool is missing (scripts/install-deps.sh --test installs it)"
    exit 77
  fi
done
launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb xdotool xprop dbus-daemon dbus-send "$launcher"; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh --test installs it)"
done

work=$(mktemp -d) || { echo "orca_test: FAILED: no temporary folder" >&2; exit 1; }
export QUINDLE_ORCA_TEST_RUN="$work"  # the mark every process of this run inherits

# Every process of this run, its helpers included, by process id.
marked_pids() {
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [[ "$pid" == "$$" || "$pid" == "$BASHPID" ]] && continue
    if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "QUINDLE_ORCA_TEST_RUN=$work"; then
      echo "$pid"
    fi
  done
}
# Stopped politely first; Orca refuses to start while another runs, so the
# next test waits for these to be gone (5 s at most, then they are killed).
stop_all() {
  local pid pids deadline=$((SECONDS + 5))
  for pid in $(marked_pids); do
    kill -CONT "$pid" 2>/dev/null
    kill "$pid" 2>/dev/null
  done
  while pids=$(marked_pids) && [[ -n "$pids" ]]; do
    if ((SECONDS >= deadline)); then
      for pid in $pids; do kill -KILL "$pid" 2>/dev/null; done
      break
    fi
    sleep 0.1
  done
}
cleanup() {
  stop_all
  if [[ -n "${ORCA_TEST_KEEP:-}" ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

mkdir -p "$work/home/config" "$work/home/runtime"
chmod 700 "$work/home/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/home/runtime"
export SPEECHD_ADDRESS=unix_socket:/nonexistent
unset AT_SPI_BUS_ADDRESS NO_AT_BRIDGE

wait_for() {  # wait_for WHAT COMMAND...: until the command succeeds, or fail
  local what=$1 deadline=$((SECONDS + timeout_s))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# The X server as a user's session starts it (it resets when its last client
# leaves; openbox stays connected throughout), with openbox, which sets
# _NET_ACTIVE_WINDOW and gives windows the focus.
number_pipe="$work/display-number"
mkfifo "$number_pipe"
exec {number_fd}<>"$number_pipe"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$number_pipe" >"$work/xvfb.log" 2>&1 &
read -r -t "$timeout_s" -u "$number_fd" display_number || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
exec {number_fd}<&-
export DISPLAY=":$display_number"

{ read -r DBUS_SESSION_BUS_ADDRESS; read -r _; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
[[ -n "$DBUS_SESSION_BUS_ADDRESS" ]] || fail "no D-Bus session"
export DBUS_SESSION_BUS_ADDRESS

# A client that leaves while openbox is still connecting resets the server
# under it: openbox is started again if it ended.
openbox_ready() {
  if ! kill -0 "$openbox_pid" 2>/dev/null; then
    openbox >>"$work/openbox.log" 2>&1 &
    openbox_pid=$!
    return 1
  fi
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
wait_for "openbox" openbox_ready

session_call() { dbus-send --session --print-reply "$@"; }
has_launcher() { session_call --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q true; }
"$launcher" >"$work/launcher.log" 2>&1 &
launcher_pid=$!
wait_for "the accessibility bus launcher" has_launcher
a11y_address() {
  session_call --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | sed -n 's/^ *string "\(.*\)"$/\1/p'
}

# [Orca and what it said]

orca_pid=""
orca_log=""
orca_count=0
speech() { grep -a "SPEECH OUTPUT:" "$orca_log" 2>/dev/null | sed 's/^.*SPEECH OUTPUT: //'; }
mark() { speech | wc -l; }
# spoken SINCE TEXT...: the texts were spoken, in this order, after the first SINCE utterances.
spoken() {
  local since=$1 text p rest
  shift
  text=$(speech | tail -n +"$((since + 1))" | tr '\n' ' ')
  for p in "$@"; do
    rest=${text#*"$p"}
    [[ "$rest" == "$text" ]] && return 1
    text=$rest
  done
}
expect_spoken() {  # expect_spoken SINCE WHAT TEXT...
  local since=$1 what=$2 deadline=$((SECONDS + timeout_s))
  shift 2
  until spoken "$since" "$@"; do
    ((SECONDS < deadline)) || fail "Orca did not say $what ($*)"
    sleep 0.1
  done
  echo "orca_test ($scenario): $what: $*"
}

start_orca() {
  orca_count=$((orca_count + 1))
  orca_log="$work/orca-$orca_count.log"
  # Orca writes its debug file in blocks, which would keep what it said from
  # the test until later utterances fill a block: it runs with its text
  # files written line by line.
  /usr/bin/python3 -c '
import builtins, runpy, sys
plain_open = builtins.open
def line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if buffering == -1 and "b" not in mode and ("w" in mode or "a" in mode):
        buffering = 1
    return plain_open(file, mode, buffering, *args, **kwargs)
builtins.open = line_buffered
sys.argv = ["/usr/bin/orca"] + sys.argv[1:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
' --debug-file="$orca_log" >"$work/orca-$orca_count.out" 2>&1 &
  orca_pid=$!
  expect_spoken 0 "that it is on" "Screen reader on"
}

kill_orca() {
  kill -KILL "$orca_pid" 2>/dev/null
  wait "$orca_pid" 2>/dev/null
  orca_pid=""
}

# [The program]

program_pid=""
window=""
start_program() {
  "$quindle" >"$work/quindle.log" 2>&1 &
  program_pid=$!
  wait_for "the program's window" bash -c "xdotool search --name '^Caption\$' | head -n 1 | grep -q ."
  window=$(xdotool search --name '^Caption$' | head -n 1)
}

expect_running() {
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(cat "$work/quindle.log")"
}

end_program() {
  local deadline=$((SECONDS + timeout_s)) status=0
  xdotool windowactivate --sync "$window" key Escape >/dev/null 2>&1
  while kill -0 "$program_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the program did not end on Escape"
    sleep 0.1
  done
  wait "$program_pid" || status=$?
  [[ $status -eq 0 ]] || fail "the program ended with exit status $status: $(cat "$work/quindle.log")"
  [[ ! -s "$work/quindle.log" ]] || fail "the program wrote to stderr: $(cat "$work/quindle.log")"
}

# The dialog as a user who arrives there hears it, then Tab to the switch and Space on it.
expect_dialog() {  # expect_dialog SINCE WHAT
  expect_spoken "$1" "$2" "Caption dialog" "Close push button"
}
expect_switch_works() {
  local since
  since=$(mark)
  xdotool key Tab
  expect_spoken "$since" "the switch on Tab" "Variable Number 1 toggle button not pressed"
  since=$(mark)
  xdotool key space
  expect_spoken "$since" "the new state, then the message box" "pressed" "alert Variable 1 = 1" "OK push button"
  since=$(mark)
  xdotool key Return
  expect_spoken "$since" "the switch again once the box has closed" "Variable Number 1 toggle button pressed"
  expect_running
}

# The application named "quindle" among the registry's children (1: not
# among them; 2: the registry did not answer).
on_registry_tree() {
  local address children bus path
  address=$(a11y_address) || return 2
  children=$(dbus-send --bus="$address" --print-reply --dest=org.a11y.atspi.Registry \
    /org/a11y/atspi/accessible/root org.a11y.atspi.Accessible.GetChildren 2>/dev/null) || return 2
  while read -r bus path; do
    dbus-send --bus="$address" --print-reply --dest="$bus" "$path" org.freedesktop.DBus.Properties.Get \
      string:org.a11y.atspi.Accessible string:Name 2>/dev/null | grep -q '"quindle"' && return 0
  done < <(grep -oE '(string "[^"]*"|object path "[^"]*")' <<<"$children" | sed 's/.*"\(.*\)"/\1/' | paste - -)
  return 1
}

off_registry_tree() {
  on_registry_tree
  [[ $? -eq 1 ]]
}

# [Scenarios]

case "$scenario" in
  orca-first)
    start_orca
    since=$(mark)
    start_program
    expect_dialog "$since" "the dialog as it appears"
    expect_switch_works
    ;;
  program-first)
    start_program
    sleep 1  # the program is up, its bridge watching a switch that is off
    start_orca
    expect_dialog 0 "the dialog once Orca has started"
    expect_switch_works
    ;;
  orca-restart)
    start_orca
    start_program
    expect_dialog 0 "the dialog as it appears"
    kill_orca
    start_orca
    expect_dialog 0 "the dialog once Orca has started again"
    expect_switch_works
    ;;
  registry-restart)
    start_orca
    start_program
    expect_dialog 0 "the dialog as it appears"
    address=$(a11y_address)
    registry=$(dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry | awk '/uint32/ {print $2}')
    [[ -n "$registry" ]] || fail "no registry on the accessibility bus"
    kill "$registry"
    wait_for "the registry to go" bash -c "! kill -0 $registry"
    # The next call to the registry's name starts a new one, which must find the program on its tree.
    wait_for "the program on the new registry's tree" on_registry_tree
    echo "orca_test ($scenario): the program is on the new registry's tree"
    expect_running
    ;;
  where-am-i)
    start_orca
    start_program
    expect_dialog 0 "the dialog as it appears"
    since=$(mark)
    # KP_Enter is where-am-I; were it the program's, Enter would press Close.
    xdotool key KP_Enter
    expect_spoken "$since" "where am I" "Close push button"
    sleep 1
    expect_running
    ;;
  focus-away)
    start_orca
    start_program
    expect_dialog 0 "the dialog as it appears"
    since=$(mark)
    xdotool key Tab
    expect_spoken "$since" "the switch on Tab" "Variable Number 1 toggle button not pressed"
    # Another program's window takes the focus (a second instance, which Orca
    # reads too, its Close button focused), then the user comes back.
    since=$(mark)
    "$quindle" >"$work/other.log" 2>&1 &
    wait_for "the other window" bash -c "[[ \$(xdotool search --name '^Caption\$' | wc -l) -ge 2 ]]"
    expect_spoken "$since" "the other window" "Caption dialog" "Close push button"
    since=$(mark)
    xdotool windowactivate --sync "$window"
    expect_spoken "$since" "the dialog on coming back" "Caption dialog" "Variable Number 1 toggle button not pressed"
    ;;
  launcher-stopped)
    kill -STOP "$launcher_pid"
    start_program
    # Its questions to the launcher go unanswered and time out; the program goes on.
    sleep 7
    expect_running
    xdotool windowactivate --sync "$window" key Tab key space
    wait_for "the message box" bash -c "[[ \$(xdotool search --onlyvisible --pid $program_pid | wc -l) -ge 2 ]]"
    xdotool key Return
    kill -CONT "$launcher_pid"
    # The switch changes: the bridge asks again and connects.
    session_call --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
      string:IsEnabled variant:boolean:true >/dev/null || fail "cannot switch accessibility on"
    wait_for "the program on the registry's tree once the launcher answers" on_registry_tree
    echo "orca_test ($scenario): started and worked with the launcher stopped, then connected"
    ;;
  switch)
    # The session's switch turned on, off and on again while the program runs
    # (no Orca): the program joins the registry's tree, leaves it, and joins
    # it again.
    set_switch() {
      session_call --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
        "string:$1" "variant:boolean:$2" >/dev/null || fail "cannot set $1 to $2"
    }
    set_switch ScreenReaderEnabled false
    set_switch IsEnabled false
    start_program
    set_switch IsEnabled true
    wait_for "the program on the registry's tree once the switch is on" on_registry_tree
    set_switch IsEnabled false
    wait_for "the program off the registry's tree once the switch is off" off_registry_tree
    set_switch ScreenReaderEnabled true
    wait_for "the program on the registry's tree once the screen reader flag is on" on_registry_tree
    expect_running
    echo "orca_test ($scenario): joined, left and joined the registry's tree with the switch"
    ;;
  *)
    fail "no such scenario"
    ;;
esac
end_program
echo "orca_test ($scenario): passed"
