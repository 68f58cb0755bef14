#!/usr/bin/env bash
# Checks the runtime as a library: what another program sees of the installed
# component "development".
#
# scripts/check-example.sh [BUILD-DIR]
#
# With no BUILD-DIR, a Release build is configured in build/package. The
# component is installed into a temporary prefix; then every installed header
# compiles on its own from there, a program links through `pkg-config --libs
# quindle` and starts (to the missing display's exit status), and examples/
# is configured alone against the prefix (find_package(Quindle CONFIG)),
# built, and run under an Xvfb started here: xdotool clicks switch A, B and A
# again, each click shows a message box (a second top-level window) that
# Enter dismisses, the program reports each change, and Escape ends it with
# exit status 0. The example built with pkg-config and quindle-embed is run
# the same way. Then both run on a private weston (its X11 backend in an Xvfb,
# driven with xdotool) through the installed Wayland module: a toplevel titled
# "Switches" opens, the same three clicks open a message box each (a toplevel
# of its own, titled "Switch changed") that Enter dismisses, the program
# reports each change, and Escape ends it with exit status 0.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

build=${1:-build/package}
step_timeout=10   # seconds for a window to appear or go, and for the program to end

fail() {
  echo "check-example: FAILED: $*" >&2
  exit 1
}
note() { echo "-- $*"; }

for tool in cmake pkg-config g++ Xvfb xdotool weston; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh --test installs it)"
done

if [[ $# -eq 0 ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUINDLE_TESTS=OFF -DQUINDLE_BENCH=OFF >/dev/null
fi
[[ -f "$build/CMakeCache.txt" ]] || fail "$build is not a configured build folder"
cmake --build "$build" -j "$(nproc)" --target slider runtime_x11 runtime_headless windef >/dev/null

work=$(mktemp -d) || { echo "check-example: FAILED: no temporary folder" >&2; exit 1; }
# shellcheck source=scripts/lib/desktop.sh
source scripts/lib/desktop.sh
# shellcheck source=tests/wayland/weston_common.sh
source tests/wayland/weston_common.sh
test_name=check-example
trap 'stop_started || true; cleanup_desktop' EXIT
trap 'exit 1' INT TERM HUP

echo "== the development component of $build as another program uses it"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" --component development >/dev/null

note "every installed header compiles on its own"
while read -r header; do
  echo "#include \"${header#"$prefix"/include/quindle/}\"" >"$work/header.cpp"
  g++ -std=c++23 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$prefix/include/quindle" "$work/header.cpp" \
    >"$work/header.log" 2>&1 || fail "$header does not compile on its own: $(cat "$work/header.log")"
done < <(find "$prefix/include" -name '*.h')

note "a program links with pkg-config --libs quindle"
pc_dir=$(dirname "$(find "$prefix" -name quindle.pc)")
cat >"$work/linked.cpp" <<'PROGRAM'
// Starts the runtime on the X11 display with a switch manager in its main routine.
#include "runtime/Runtime.h"
#include "runtime/display/x11/X11Display.h"
#include "runtime/system/Program.h"
#include "slider/SliderSwitchManager.h"

static void MainRoutine() {
  SliderSwitchManager manager;
  ConstructSliderSwitchManager(manager);
  manager.Init();
  manager.Kill();
}

int main() { return runtime::RunProgram({"linked", {}}, runtime::OpenX11Display(), MainRoutine); }
PROGRAM
# shellcheck disable=SC2046  # the flags are words
g++ "$work/linked.cpp" -o "$work/linked" $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs quindle) \
  >"$work/link.log" 2>&1 || fail "linking with pkg-config's flags: $(cat "$work/link.log")"
status=0
env -u DISPLAY "$work/linked" >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "the linked program without a display ended with $status, not 2 (display not opened)"

if command -v clang++-16 >/dev/null; then
  note "a compiler without std::expected (clang 16 with libstdc++ 12) is refused early, with the reason"
  refusal="need C++23 with std::expected"
  # The .pc's -std=c++23 is GCC's spelling, which clang 16 refuses at once;
  # under its own -std=c++2b the headers refuse it with the reason.
  # shellcheck disable=SC2046  # the flags are words
  ! clang++-16 -fsyntax-only "$work/linked.cpp" $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags quindle) \
    >/dev/null 2>&1 || fail "clang++-16 took the .pc's flags; the refusal is stale"
  if clang++-16 -std=c++2b -fsyntax-only -I"$prefix/include/quindle" "$work/linked.cpp" >"$work/clang.log" 2>&1; then
    fail "clang++-16 compiled against the headers; the refusal is stale"
  fi
  grep -q "$refusal" "$work/clang.log" || fail "clang++-16 failed without the refusal: $(head -n 5 "$work/clang.log")"
  if CXX=clang++-16 cmake -S "$source_dir/examples" -B "$work/example-clang" -DCMAKE_PREFIX_PATH="$prefix" \
    >"$work/clang-configure.log" 2>&1; then
    fail "find_package(Quindle) accepted clang++-16"
  fi
  grep -q "need C++23 with std::expected" "$work/clang-configure.log" ||
    fail "configuring with clang++-16 failed without the refusal: $(tail -n 5 "$work/clang-configure.log")"
fi

note "the example builds with pkg-config and quindle-embed, without CMake"
"$prefix/bin/quindle-embed" 2>/dev/null && fail "quindle-embed without arguments succeeded"
# shellcheck disable=SC2046  # the flags are words
g++ "$source_dir/examples/MakeSwitchesWindow.cpp" -o "$work/make_switches_window" \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs quindle) >"$work/pc-build.log" 2>&1 ||
  fail "building the window writer with pkg-config: $(cat "$work/pc-build.log")"
"$work/make_switches_window" "$work/SWITCHES_RSC.bin" || fail "the window writer failed"
pictures="$prefix/share/quindle/pictures"
"$prefix/bin/quindle-embed" "$work/SwitchesResources.cpp" SwitchesResources \
  DABDUMP SWITCHES_RSC "$work/SWITCHES_RSC.bin" \
  IMAGE SLIDER-OFF_PNG "$pictures/slider-off.png" IMAGE SLIDER-ON_PNG "$pictures/slider-on.png" \
  IMAGE SLIDER-OFF-DISABLED_PNG "$pictures/slider-off-disabled.png" \
  IMAGE SLIDER-ON-DISABLED_PNG "$pictures/slider-on-disabled.png" || fail "quindle-embed failed"
mkdir -p "$work/example-pc"
# shellcheck disable=SC2046  # the flags are words
g++ "$source_dir/examples/Switches.cpp" "$work/SwitchesResources.cpp" -I"$source_dir/examples" \
  -o "$work/example-pc/switches" $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs quindle) \
  >"$work/pc-build.log" 2>&1 || fail "building the example with pkg-config: $(cat "$work/pc-build.log")"

note "examples/ builds alone against the installed package"
cmake -S "$source_dir/examples" -B "$work/example" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
  >"$work/example-configure.log" 2>&1 || fail "configuring examples/: $(cat "$work/example-configure.log")"
cmake --build "$work/example" -j "$(nproc)" >"$work/example-build.log" 2>&1 ||
  fail "building examples/: $(cat "$work/example-build.log")"
[[ -x "$work/example/switches" ]] || fail "examples/ built no switches program"

start_xvfb 1024x768 "$step_timeout"

# The centres of the switches in the window's client area, from
# examples/SwitchesWindow.h (in pixels).
switch_a=(113 28)
switch_b=(113 58)

# run_on_xvfb PROGRAM: the example's switches toggle under Xvfb.
run_on_xvfb() {
# An empty font cache: the example looks its font up through the runtime's
# fontconfig and FreeType modules, which it finds through the run path the package gave it.
rm -rf "$work/cache"
(cd "$work" && XDG_CACHE_HOME="$work/cache" exec "$1") >"$work/switches.out" 2>"$work/switches.err" &
program_pid=$!

# find_window TITLE: the window's id once it has appeared.
find_window() {
  local window="" deadline=$((SECONDS + step_timeout))
  while [[ -z "$window" ]]; do
    window=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) || true
    [[ -n "$window" ]] && break
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before \"$1\" appeared: $(cat "$work/switches.err")"
    ((SECONDS < deadline)) || fail "the window \"$1\" did not appear within $step_timeout s"
    sleep 0.05
  done
  echo "$window"
}
# wait_gone TITLE: until no window has that title.
wait_gone() {
  local deadline=$((SECONDS + step_timeout))
  while xdotool search --name "^$1\$" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "the window \"$1\" did not go within $step_timeout s"
    sleep 0.05
  done
}

window=$(find_window Switches)
toggle() {  # toggle X Y EXPECTED-REPORT
  xdotool mousemove --window "$window" "$1" "$2" click 1 >"$work/xdotool.log" 2>&1 ||
    fail "xdotool could not click at $1,$2: $(cat "$work/xdotool.log")"
  local box
  box=$(find_window "Switch changed")
  [[ "$box" != "$window" ]] || fail "the message box is not a window of its own"
  local deadline=$((SECONDS + step_timeout))
  until [[ "$(tail -n 1 "$work/switches.out")" == "$3" ]]; do
    ((SECONDS < deadline)) || fail "the program reported '$(tail -n 1 "$work/switches.out")', not '$3'"
    sleep 0.05
  done
  # The box goes on the key's press, so the release may find no window: as
  # with Escape below, xdotool's status counts only while the box is there.
  if ! xdotool key --window "$box" Return >"$work/xdotool.log" 2>&1; then
    sleep 0.5
    if xdotool search --name '^Switch changed$' >/dev/null 2>&1; then
      fail "xdotool could not send Enter: $(cat "$work/xdotool.log")"
    fi
  fi
  wait_gone "Switch changed"
}
toggle "${switch_a[@]}" "Switch A = 1"
toggle "${switch_b[@]}" "Switch B = 1"
toggle "${switch_a[@]}" "Switch A = 0"
end_with_escape "$window" "the example" "$work/switches.err" "$step_timeout"
printf 'Switch A = 1\nSwitch B = 1\nSwitch A = 0\n' | diff -u --label expected --label reported - "$work/switches.out" ||
  fail "the example reported other changes than the three clicks"
}
note "the example built with CMake toggles its switches under Xvfb"
run_on_xvfb "$work/example/switches"
note "the example built with pkg-config and quindle-embed toggles its switches under Xvfb"
run_on_xvfb "$work/example-pc/switches"
stop_xvfb

# Weston's X11 backend inside an Xvfb takes xdotool's pointer and keys as its
# seat's input (tests/wayland/weston_common.sh). Weston stays connected to the
# Xvfb throughout, so the server does not reset between xdotool's calls.
screen_w=900
screen_h=700
start_xvfb "${screen_w}x${screen_h}" "$step_timeout"
x_display=$DISPLAY
prepare_environment
start_weston_on_x 800 600

# run_on_weston PROGRAM: the example opens on weston and its switches toggle
# there as under Xvfb; where weston placed the window is found with the pointer.
run_on_weston() {
  quindle=$1
  start_program
  wait_for "$step_timeout" log_has 'xdg_toplevel@[0-9]+\.set_title\("Switches"\)' ||
    fail "no toplevel titled \"Switches\" on weston: $(grep -v '^\[' "$work/program.log" | tail -n 3)"
  wait_for "$step_timeout" log_has 'wl_surface@[0-9]+\.attach\(wl_buffer@' || fail "the example showed no buffer on weston"
  local surface
  surface=$(main_surface)
  locate "$surface" || fail "the pointer never entered the example's window on weston"
  local wx=$left wy=$top
  # toggle_on_weston X Y EXPECTED-REPORT: as toggle under Xvfb, the box found
  # in the protocol traffic: a new toplevel titled "Switch changed".
  toggle_on_weston() {
    local boxes box_surface
    boxes=$(grep -Ec 'xdg_toplevel@[0-9]+\.set_title\("Switch changed"\)' "$work/program.log") || true
    { pointer_to $((wx + $1)) $((wy + $2)) && xdo click 1; } >"$work/xdotool.log" 2>&1 ||
      fail "xdotool could not click at $1,$2 on weston: $(cat "$work/xdotool.log")"
    box_opened() { (($(grep -Ec 'xdg_toplevel@[0-9]+\.set_title\("Switch changed"\)' "$work/program.log") > boxes)); }
    wait_for "$step_timeout" box_opened || fail "a click at $1,$2 on weston opened no message box"
    box_surface=$(grep -Eo 'get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)' "$work/program.log" |
                  sed -n '$s/.*wl_surface@\([0-9]*\))/\1/p')
    [[ "$box_surface" != "$surface" ]] || fail "the message box is not a toplevel of its own"
    reported() { [[ "$(tail -n 1 "$work/program.out")" == "$3" ]]; }
    wait_for "$step_timeout" reported "$@" || fail "the program reported '$(tail -n 1 "$work/program.out")', not '$3'"
    # Weston gives a new toplevel the keyboard.
    wait_for "$step_timeout" keyboard_on "$box_surface" || fail "the message box never got the keyboard"
    xdo key Return || fail "xdotool could not type Enter"
    wait_for "$step_timeout" log_has "wl_surface@$box_surface\.destroy\(\)" || fail "Enter did not dismiss the message box"
  }
  toggle_on_weston "${switch_a[@]}" "Switch A = 1"
  toggle_on_weston "${switch_b[@]}" "Switch B = 1"
  toggle_on_weston "${switch_a[@]}" "Switch A = 0"
  ! log_has 'wl_display@1\.error' || fail "weston reported a protocol error: $(grep 'wl_display@1\.error' "$work/program.log")"
  # Whatever weston did with the keyboard when the box went, a click on an
  # empty place of the window (right of the switches) gives it back.
  { pointer_to $((wx + 200)) $((wy + 40)) && xdo click 1; } || fail "xdotool could not click the window on weston"
  wait_for "$step_timeout" keyboard_on "$surface" || fail "the example's window never got the keyboard back"
  xdo key Escape || fail "xdotool could not type Escape"
  wait_for "$step_timeout" program_ended || fail "Escape did not end the example on weston"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [[ $status -eq 0 ]] || fail "the example ended on weston with exit status $status: $(grep -v '^\[' "$work/program.log" | tail -n 3)"
  printf 'Switch A = 1\nSwitch B = 1\nSwitch A = 0\n' | diff -u --label expected --label reported - "$work/program.out" ||
    fail "the example reported other changes on weston than the three clicks"
}
note "the example built with CMake toggles its switches on weston"
run_on_weston "$work/example/switches"
note "the example built with pkg-config and quindle-embed toggles its switches on weston"
run_on_weston "$work/example-pc/switches"
echo "== library check passed"
