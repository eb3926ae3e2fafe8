#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang in build-fuzz/ and runs each one for a bounded
# number of inputs on a copy of its seed corpus (the tree is never written). Fails on a
# crash, a sanitizer report, a timeout or a leak of any target.
#   scripts/fuzz.sh                 the CI run: a fixed number of inputs per target
#   scripts/fuzz.sh --runs N        N inputs per target
#   scripts/fuzz.sh --seconds S     S seconds per target (a longer run by hand)
# Targets run two at a time. Findings (crash-*, leak-*, timeout-* inputs) and each
# target's log are kept in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=""
seconds=""
case "${1:-}" in
  "") ;;
  --runs) runs="${2:?--runs needs a number}" ;;
  --seconds) seconds="${2:?--seconds needs a number}" ;;
  *) echo "usage: scripts/fuzz.sh [--runs N | --seconds S]" >&2; exit 2 ;;
esac

scripts/setup.sh
dir=build-fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMRS_FUZZ=ON -DMRS_BUILD_GUI=OFF -DMRS_BUILD_TESTS=OFF -DMRS_BUILD_BENCH=OFF \
  > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" --target mrs_fuzz

# Inputs per target of the CI run, so that all of them together stay within a few minutes
# on two cores: the sounding and layout targets are the slow ones.
default_runs() {
  case "$1" in
    fuzz_records) echo 3000 ;;
    fuzz_kernel_matrix) echo 5000 ;;
    fuzz_layout) echo 6000 ;;
    *) echo 20000 ;;
  esac
}
# Longest input: a kernel matrix file is 10108 lines (about 150 kB).
max_len() {
  case "$1" in
    fuzz_kernel_matrix) echo 262144 ;;
    *) echo 65536 ;;
  esac
}

findings="$PWD/$dir/findings"
rm -rf "$findings"
mkdir -p "$findings"
# Corpus copies and scratch folders in memory when there is /dev/shm: every input writes and
# replaces files, which is slow on a busy disk.
work_base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work_base=/dev/shm; fi
work=$(mktemp -d "$work_base/mrs-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

run_target() {
  local target=$1
  local corpus="$work/corpus/$target"
  mkdir -p "$corpus" "$work/scratch/$target"
  cp fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  local limit
  if [ -n "$seconds" ]; then
    limit=(-max_total_time="$seconds")
  else
    limit=(-runs="${runs:-$(default_runs "$target")}")
  fi
  local start=$SECONDS
  if MRS_FUZZ_SCRATCH="$work/scratch/$target" \
     ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
     "$dir/fuzz/$target" "${limit[@]}" -max_len="$(max_len "$target")" -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
       "$corpus" > "$findings/$target.log" 2>&1; then
    local done_runs
    done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$findings/$target.log")
    echo "fuzz: $target ok, ${done_runs:-?} inputs in $((SECONDS - start)) s"
  else
    echo "fuzz: $target FAILED (log and input in $findings/):"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$findings/$target.log" | head -n 8
    return 1
  fi
}
export -f run_target default_runs max_len
export dir runs seconds work findings

status=0
xargs -P 2 -I{} bash -c 'run_target {}' < "$dir/fuzz/targets.txt" || status=1
if [ "$status" -ne 0 ]; then
  echo "fuzz: a target found a fault" >&2
  exit 1
fi
echo "fuzz: every target ran clean"
