#!/usr/bin/env bash
# The program started without a display says why on standard error and exits
# with status 2, instead of ending silently as if all were well; with neither
# an X display nor a Wayland compositor it names both.
set -u
program=$1
runtime_dir=$(mktemp -d)  # an empty runtime directory: no compositor's socket in it
trap 'rm -rf "$runtime_dir"' EXIT
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QUINDLE_DISPLAY -u XDG_SESSION_TYPE XDG_RUNTIME_DIR="$runtime_dir" "$@"; }

stderr=$(run "$program" 2>&1 >/dev/null)
status=$?
if [[ $status -ne 2 ]]; then
  echo "FAIL: exit status $status without a display, not 2"; exit 1
fi
if [[ "$stderr" != *"cannot start"*"DISPLAY is not set"*"Wayland compositor"* ]]; then
  echo "FAIL: standard error does not say why, for both displays: '$stderr'"; exit 1
fi
stderr=$(run DISPLAY=:9999 "$program" 2>&1 >/dev/null)
if [[ $? -ne 2 || "$stderr" != *":9999"* ]]; then
  echo "FAIL: an unreachable display is not named: '$stderr'"; exit 1
fi
stderr=$(run DISPLAY=:9999 WAYLAND_DISPLAY=nowhere "$program" 2>&1 >/dev/null)
if [[ $? -ne 2 || "$stderr" != *"cannot start: cannot connect to the Wayland compositor nowhere; "*":9999"* ]]; then
  echo "FAIL: in a Wayland session the compositor is not tried first and named: '$stderr'"; exit 1
fi
stderr=$(run DISPLAY=:9999 QUINDLE_DISPLAY=wayland "$program" 2>&1 >/dev/null)
if [[ $? -ne 2 || "$stderr" == *":9999"* || "$stderr" != *"Wayland compositor"* ]]; then
  echo "FAIL: QUINDLE_DISPLAY=wayland does not keep to Wayland: '$stderr'"; exit 1
fi
stderr=$(run QUINDLE_DISPLAY=mir "$program" 2>&1 >/dev/null)
if [[ $? -ne 2 || "$stderr" != *"QUINDLE_DISPLAY is 'mir'"* ]]; then
  echo "FAIL: an unknown QUINDLE_DISPLAY is not refused: '$stderr'"; exit 1
fi
echo "ok: exit status $status, '$stderr'"
