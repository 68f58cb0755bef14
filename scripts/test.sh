#!/usr/bin/env bash
# Builds and runs every test: first the layer check of the includes, then once
# with warnings as errors (then runs each benchmark briefly, and checks what
# that build installs and packages), once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short fuzzing smoke.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
jobs=$(nproc)
start=$SECONDS

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== includes follow the layers"
scripts/check-layers.sh
echo "== build and test with -Werror"
run_suite build/werror -DQUINDLE_WERROR=ON
echo "== each benchmark runs for a moment, so that a broken one fails here"
for bench in build/werror/bench/*_bench; do
  [[ "$(basename "$bench")" == startup_bench ]] && continue  # a whole process, below
  echo "-- $(basename "$bench")"
  "$bench" --benchmark_min_time=0.01 >/dev/null
done
echo "-- startup_bench, a few pairs (a smoke run: its figures are not checked)"
bash bench/startup.sh build/werror/bench/startup_bench 3
echo "== install rules and the Debian package"
scripts/check-package.sh build/werror
echo "== the runtime as a library: its headers, pkg-config file, CMake package and example"
scripts/check-example.sh build/werror
echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/asan -DQUINDLE_WERROR=ON -DQUINDLE_SANITIZE=ON -DQUINDLE_BENCH=OFF

echo "== fuzzing smoke"
if command -v clang++-16 >/dev/null; then
  CC=clang-16 CXX=clang++-16 cmake -S . -B build/fuzz -DQUINDLE_FUZZ=ON >/dev/null
  cmake --build build/fuzz -j "$jobs"
  for fuzzer in build/fuzz/tests/fuzz/*_fuzzer; do
    [[ -x "$fuzzer" ]] || continue
    corpus="tests/fuzz/corpus/$(basename "$fuzzer")"
    work=$(mktemp -d) || { echo "test.sh: no temporary folder" >&2; exit 1; }
    cache=$(mktemp -d) || { echo "test.sh: no temporary folder" >&2; exit 1; }
    [[ -d "$corpus" ]] && cp -r "$corpus"/. "$work"/
    echo "-- $(basename "$fuzzer")"
    # Fonts the fuzzed windows ask for go to a font cache of their own, not the user's.
    XDG_CACHE_HOME="$cache" "$fuzzer" -max_total_time=15 -print_final_stats=0 "$work" 2>&1 | tail -n 2
    rm -rf "$work" "$cache"
  done
else
  echo "clang++-16 not found: fuzzers not built"
fi
echo "== all tests passed in $((SECONDS - start)) s"
