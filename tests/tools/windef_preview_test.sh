#!/usr/bin/env bash
# windef_preview on a private Xvfb server follows the file it shows.
#
# windef_preview_test.sh WINDEF_PREVIEW TEXT_FILE
#
# The previewer opens a copy of TEXT_FILE; the screen must show what
# "windef_preview --png" draws of it. The Close button's text is changed and
# the file saved as editors save (a new file renamed over the old): the
# screen must come to show the new drawing. Then a save that does not compile:
# the error, with its line and column, goes to standard error, and the window
# stays as it was. Escape ends the previewer with exit status 0.
set -uo pipefail
preview=${1:?usage: windef_preview_test.sh WINDEF_PREVIEW TEXT_FILE}
source_text=${2:?usage: windef_preview_test.sh WINDEF_PREVIEW TEXT_FILE}
timeout_s=15

fail() {
  echo "windef_preview_test: FAILED: $*" >&2
  exit 1
}
for tool in Xvfb xdotool xprop xwininfo import convert compare; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh --test)"
done

work=$(mktemp -d) || fail "no temporary folder"
xvfb_pid="" preview_pid="" session_pid=""
cleanup() {
  [[ -n "$session_pid" ]] && kill "$session_pid" 2>/dev/null && wait "$session_pid" 2>/dev/null
  [[ -n "$preview_pid" ]] && kill "$preview_pid" 2>/dev/null && wait "$preview_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Started as a user's server is: it resets when its last client goes, which
# the previewer's reopening of its window must not cause.
mkfifo "$work/display-number"
exec {number_fd}<>"$work/display-number"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/display-number" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 -u "$number_fd" display_number || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display_number"
# A user's session always has a client connected (the window manager); one
# stands in for it, or the server would reset whenever xdotool or import
# disconnected first and refuse the previewer meanwhile.
xprop -root -spy >/dev/null 2>&1 &
session_pid=$!

file="$work/window.txt"
cp "$source_text" "$file"
"$preview" "$file" 2>"$work/preview.log" &
preview_pid=$!

# shows REFERENCE: the window is on the screen and shows exactly REFERENCE.
shows() {
  local id x y w h
  id=$(xdotool search --name '^Caption$' 2>/dev/null | head -n 1)
  [[ -n "$id" ]] || return 1
  read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                               /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  import -window root "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/crop.png" || return 1
  [[ "$(compare -metric AE "$work/crop.png" "$1" null: 2>&1)" == "0" ]]
}

# wait_until SECONDS COMMAND...: COMMAND succeeds within the time while the previewer runs.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    kill -0 "$preview_pid" 2>/dev/null || fail "the previewer ended: $(cat "$work/preview.log")"
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

"$preview" --png "$work/first.png" "$file" || fail "--png of the first text failed"
wait_until "$timeout_s" shows "$work/first.png" || fail "the window does not show the file's window"
echo "ok: the window shows the file"

# Saved as editors save: written beside the file, then renamed over it.
sed 's/text "Close"/text "Done"/' "$file" >"$work/window.txt.new" && mv "$work/window.txt.new" "$file"
"$preview" --png "$work/second.png" "$file" || fail "--png of the changed text failed"
cmp -s "$work/first.png" "$work/second.png" && fail "the changed text draws as before"
wait_until "$timeout_s" shows "$work/second.png" || fail "the window does not show the button's new text"
echo "ok: the window follows a save"

# A save that does not compile: reported, and the window stays.
printf 'key "Quindle$Quindle"\nwindow "P2$WINDOW"\n  colour 1\n' >"$file"
wait_until "$timeout_s" grep -q "window.txt:3:3: expected a window field" "$work/preview.log" ||
  fail "the broken save was not reported: $(cat "$work/preview.log")"
sleep 1
shows "$work/second.png" || fail "the window changed after a broken save"
echo "ok: a broken save is reported and the window stays"

id=$(xdotool search --name '^Caption$' | head -n 1)
xdotool key --window "$id" Escape 2>/dev/null
deadline=$((SECONDS + timeout_s))
while kill -0 "$preview_pid" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the previewer did not end after Escape"
  sleep 0.1
done
wait "$preview_pid"
status=$?
preview_pid=""
[[ $status -eq 0 ]] || fail "the previewer ended with status $status: $(cat "$work/preview.log")"
echo "ok: Escape ends the previewer"
