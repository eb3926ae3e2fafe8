#!/usr/bin/env bash
# Configures and builds the suite. Usage: scripts/build.sh [--sanitize]
# The plain build goes to build/, the sanitizer build to build-asan/. Warnings are errors.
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
cmake -S . -B "$dir" -G Ninja "${args[@]}" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir"
echo "$dir"
