#!/usr/bin/env bash
# Configures and builds the suite. Usage: scripts/build.sh [--sanitize]
# The plain build goes to build/, the sanitizer build to build-asan/. Warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
args=(-DMRS_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  args+=(-DMRS_SANITIZE=ON -DMRS_BUILD_BENCH=OFF)
fi
cmake -S . -B "$dir" -G Ninja "${args[@]}" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir"
echo "$dir"
