#!/usr/bin/env bash
# Start-up of the program under Xvfb beside a bare Xlib window, as whole processes: medians of wall and processor time, peak memory, and paired ratios.
#
# bench/startup.sh [STARTUP_BENCH] [RUNS] [BARE]
# bench/startup.sh --wayland [STARTUP_BENCH_WAYLAND] [RUNS] [STARTUP_BENCH]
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
# Last, a few starts with an empty font cache each (the first start on a
# machine), from the figures the program prints itself.
# With --wayland the program starts on a headless weston of its own instead
# (startup_bench_wayland: no server-side decorations there, so with the title
# bar it draws itself), paired with the X11 start under Xvfb as the floor:
# the ratios are then the Wayland start over the X11 start.
set -uo pipefail
cd "$(dirname "$0")/.."

wayland=false
if [[ "${1:-}" == --wayland ]]; then
  wayland=true
  shift
fi
if $wayland; then
  bench=${1:-build/bench/bench/startup_bench_wayland}
  runs=${2:-31}
  bare=${3:-$(dirname "$bench")/startup_bench}
else
  bench=${1:-build/bench/bench/startup_bench}
  runs=${2:-31}
  bare=${3:-$(dirname "$bench")/bare_x11}
fi
runner=$(dirname "$bench")/startup_run
for program in "$bench" "$bare" "$runner"; do
  [[ -x "$program" ]] || { echo "startup.sh: $program is not built" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "startup.sh: Xvfb is not installed (xvfb)" >&2; exit 1; }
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

# A font cache of the bench's own, warmed by the warm-up pair: what other
# programs on the machine write into the user's does not change the figures.
mkdir "$work/cache" && export XDG_CACHE_HOME="$work/cache"
$wayland && echo "(ours on a headless weston, bare the X11 start under Xvfb)"
"$runner" "$runs" "$bench" "$bare"

# The first start with an empty font cache, from the program's own figures
# (to its first frame): a fresh cache folder for each of a few runs.
cold_runs=5
: >"$work/cold"
for ((run = 0; run < cold_runs; run++)); do
  cold_cache=$(mktemp -d -p "$work") || exit 1
  XDG_CACHE_HOME="$cold_cache" "$bench" >>"$work/cold" || { echo "startup.sh: $bench failed with an empty font cache" >&2; exit 1; }
done
awk -v runs="$cold_runs" '
  function median(name,   n, i, j, t, v) {
    n = 0; for (i = 1; i <= count[name]; ++i) v[++n] = value[name, i]
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return v[int((n + 1) / 2)]
  }
  { value[$1, ++count[$1]] = $2 }
  END {
    printf "  with an empty font cache, %d runs (the program'"'"'s own figures, to its first frame):\n", runs
    printf "    main() to first frame: median %8.3f ms\n", median("main_to_frame_ms")
    printf "    processor time:        median %8.3f ms\n", median("cpu_to_frame_ms")
    printf "    peak resident memory:  median %8.3f MB\n", median("peak_rss_kb") / 1024
  }' "$work/cold"
