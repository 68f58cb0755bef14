#!/usr/bin/env bash
# Start-up of the program under Xvfb beside a bare Xlib window: medians of the time to the first frame, peak memory, and their ratio.
#
# bench/startup.sh [STARTUP_BENCH] [RUNS] [BARE]
# bench/startup.sh --wayland [STARTUP_BENCH_WAYLAND] [RUNS] [STARTUP_BENCH]
#
# STARTUP_BENCH defaults to build/bench/bench/startup_bench (configure
# build/bench with -DCMAKE_BUILD_TYPE=Release); RUNS defaults to 21; BARE,
# the floor to compare with, defaults to bare_x11 beside STARTUP_BENCH. The
# two are run interleaved in one Xvfb (which of them goes first alternates),
# so that both see the same load; the paired ratio is ours / bare of each
# pair's launch-to-frame times, and its median is printed, and likewise for
# the processor time each had used by its first frame (steadier than the
# wall-clock times on a busy machine). Each run
# is timed from just before bash starts /usr/bin/time, which starts the
# benchmark, to the program's first frame carried out by the X server; the
# peak resident set size is what /usr/bin/time -v reports for the benchmark.
# The first run is a warm-up (disk cache, fontconfig cache) and not counted.
# With --wayland the program starts on a headless weston of its own instead
# (startup_bench_wayland, with no server-side decorations there, so with the
# title bar it draws itself), paired with the X11 start under Xvfb as the
# floor: the ratio is then the Wayland start over the X11 start.
set -uo pipefail
cd "$(dirname "$0")/.."

wayland=false
if [[ "${1:-}" == --wayland ]]; then
  wayland=true
  shift
fi
if $wayland; then
  bench=${1:-build/bench/bench/startup_bench_wayland}
  runs=${2:-21}
  bare=${3:-$(dirname "$bench")/startup_bench}
else
  bench=${1:-build/bench/bench/startup_bench}
  runs=${2:-21}
  bare=${3:-$(dirname "$bench")/bare_x11}
fi
for program in "$bench" "$bare"; do
  [[ -x "$program" ]] || { echo "startup.sh: $program is not built" >&2; exit 1; }
done
for tool in Xvfb /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is not installed (xvfb, time)" >&2; exit 1; }
done
$wayland && ! command -v weston >/dev/null && { echo "startup.sh: weston is not installed" >&2; exit 1; }

work=$(mktemp -d) || { echo "startup: FAILED: no temporary folder" >&2; exit 1; }
xvfb_pid=""
weston_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  [[ -n "$weston_pid" ]] && { kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

mkfifo "$work/display-number"
exec {number_fd}<>"$work/display-number"
# -noreset: the runs follow each other on one server, and without it the
# server would reset after each, while the next run starts; a desktop's
# server always has other clients (the window manager), so it never resets
# under a program starting, and the figures are of the program alone.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$work/display-number" >/dev/null 2>&1 &
xvfb_pid=$!
display_number=""
read -r -t 10 -u "$number_fd" display_number
exec {number_fd}<&-
[[ -n "$display_number" ]] || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"

if $wayland; then
  export XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=quindle-bench
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 --width=1280 --height=800 \
    >"$work/weston.log" 2>&1 &
  weston_pid=$!
  for ((wait = 0; wait < 200; wait++)); do
    [[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]] && break
    sleep 0.05
  done
  [[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]] || { echo "startup.sh: weston did not start" >&2; exit 1; }
fi

: >"$work/results"
# measure PROGRAM: runs it once; sets launch, main and rss from its output.
measure() {
  local launched=$EPOCHREALTIME
  if ! /usr/bin/time -v -o "$work/time" "$1" --launched-at "$launched" >"$work/out"; then
    echo "startup.sh: $1 failed:" >&2
    cat "$work/out" "$work/time" >&2
    exit 1
  fi
  launch=$(awk '$1 == "launch_to_frame_ms" { print $2 }' "$work/out")
  main=$(awk '$1 == "main_to_frame_ms" { print $2 }' "$work/out")
  cpu=$(awk '$1 == "cpu_to_frame_ms" { print $2 }' "$work/out")
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
  libraries=$(awk '$1 == "libraries_mapped" { print $2 }' "$work/out")
}
for ((run = 0; run <= runs; run++)); do
  if ((run % 2)); then
    measure "$bare"; bare_launch=$launch bare_main=$main bare_cpu=$cpu bare_rss=$rss bare_libraries=$libraries
    measure "$bench"
  else
    measure "$bench"; ours_launch=$launch ours_main=$main ours_cpu=$cpu ours_rss=$rss ours_libraries=$libraries
    measure "$bare"; bare_launch=$launch bare_main=$main bare_cpu=$cpu bare_rss=$rss bare_libraries=$libraries
    launch=$ours_launch main=$ours_main cpu=$ours_cpu rss=$ours_rss libraries=$ours_libraries
  fi
  ((run == 0)) && continue
  ratios=$(awk -v a="$launch" -v b="$bare_launch" -v c="$cpu" -v d="$bare_cpu" 'BEGIN { printf "%.3f %.3f", a / b, c / d }')
  echo "$launch $main $rss $bare_launch $bare_main $bare_rss $ratios $cpu $bare_cpu" >>"$work/results"
done

# median COLUMN: the median of that column of the results.
median() {
  sort -g -k "$1,$1" "$work/results" | awk -v c="$1" '{ v[NR] = $c } END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() { sort -g -k "$1,$1" "$work/results" | awk -v c="$1" 'NR == 1 { lo = $c } { hi = $c } END { print lo " .. " hi }'; }
megabytes() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }

$wayland && echo "(the first on a headless weston, the second under Xvfb)"
echo "start-up under Xvfb, $runs runs of each, interleaved (after one warm-up):"
echo "  $bench:"
echo "    launch to first frame: median $(median 1) ms   (range $(range 1) ms)"
echo "    main() to first frame: median $(median 2) ms   (range $(range 2) ms)"
echo "    processor time to it:  median $(median 9) ms   (range $(range 9) ms)"
echo "    peak resident memory:  median $(megabytes "$(median 3)") MB   (range $(range 3) kB)"
echo "    libraries mapped at the first frame: ${libraries:-?} (the dynamic loader aside)"
echo "  $bare:"
echo "    launch to first frame: median $(median 4) ms   (range $(range 4) ms)"
echo "    main() to first frame: median $(median 5) ms   (range $(range 5) ms)"
echo "    processor time to it:  median $(median 10) ms   (range $(range 10) ms)"
echo "    peak resident memory:  median $(megabytes "$(median 6)") MB   (range $(range 6) kB)"
[[ -n "${bare_libraries:-}" ]] && echo "    libraries mapped at the first frame: $bare_libraries (the dynamic loader aside)"
echo "  paired ratio of launch to first frame (ours / bare): median $(median 7)   (range $(range 7))"
echo "  paired ratio of processor time to it (ours / bare):  median $(median 8)   (range $(range 8))"
