#!/usr/bin/env bash
# Configures and builds the suite. Usage: scripts/build.sh [--sanitize]
# The plain build goes to build/, the sanitizer build to build-asan/. Warnings are errors.
# The build's progress and the compiler's messages go to the error stream; the only line on
# the output is the build folder, so that scripts can take it with $(scripts/build.sh).
# Build jobs: MRS_JOBS, or one per processor of the machine.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
args=(-DMRS_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  # -O1 as the sanitizers recommend: quicker to build than -O2, still fast to run, and with
  # assertions on (no NDEBUG).
  args+=(-DMRS_SANITIZE=ON -DMRS_BUILD_BENCH=OFF -DMRS_BUILD_PYTHON=OFF -DCMAKE_BUILD_TYPE=Debug
         "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")
fi
jobs=${MRS_JOBS:-$(nproc)}
echo "build: configuring $dir" >&2
cmake -S . -B "$dir" -G Ninja "${args[@]}" > "$dir.configure.log" 2>&1 ||
  { cat "$dir.configure.log" >&2; echo "build: configuring $dir failed (log in $dir.configure.log)" >&2; exit 1; }
echo "build: building $dir with $jobs jobs" >&2
cmake --build "$dir" -j "$jobs" >&2 || { echo "build: the build in $dir failed" >&2; exit 1; }
echo "$dir"
