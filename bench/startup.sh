#!/usr/bin/env bash
# Start-up of the program under Xvfb beside a bare Xlib window, as whole processes: medians of wall and processor time, peak memory, and paired ratios.
#
# bench/startup.sh [STARTUP_BENCH] [RUNS] [BARE]
#
# STARTUP_BENCH defaults to build/bench/bench/startup_bench (configure
# build/bench with -DCMAKE_BUILD_TYPE=Release); RUNS defaults to 31; BARE,
# the floor to compare with, defaults to bare_x11 beside STARTUP_BENCH. Both
# end right after the X server has carried out their first frame. The two
# run in pairs in one Xvfb, started in turn by startup_run (beside
# STARTUP_BENCH) with no shell or time tool in between: it times each from
# just before its start to its exit, takes the processor time and peak
# memory from the kernel's account of the ended process, and prints medians
# and the median paired ratios ours / bare of wall and processor time (the
# processor time is the steadier figure on a busy machine). The first pair
# is a warm-up (disk cache, the bench's own font cache) and not counted.
set -uo pipefail
cd "$(dirname "$0")/.."

bench=${1:-build/bench/bench/startup_bench}
runs=${2:-31}
bare=${3:-$(dirname "$bench")/bare_x11}
runner=$(dirname "$bench")/startup_run
for program in "$bench" "$bare" "$runner"; do
  [[ -x "$program" ]] || { echo "startup.sh: $program is not built" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "startup.sh: Xvfb is not installed (xvfb)" >&2; exit 1; }

work=$(mktemp -d) || { echo "startup: FAILED: no temporary folder" >&2; exit 1; }
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

mkfifo "$work/display-number"
exec {number_fd}<>"$work/display-number"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$work/display-number" >/dev/null 2>&1 &
xvfb_pid=$!
display_number=""
read -r -t 10 -u "$number_fd" display_number
exec {number_fd}<&-
[[ -n "$display_number" ]] || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"

# A font cache of the bench's own, warmed by the warm-up pair: what other
# programs on the machine write into the user's does not change the figures.
mkdir "$work/cache" && export XDG_CACHE_HOME="$work/cache"
"$runner" "$runs" "$bench" "$bare"
