#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs every test. Usage: scripts/test.sh [--sanitize]
# The build's progress and its errors are shown as they come (scripts/build.sh). Build jobs
# and test jobs: MRS_JOBS, or one per processor of the machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
dir=$(scripts/build.sh "$@")

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
if [ "${1:-}" = "--sanitize" ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
fi
ctest --test-dir "$dir" --output-on-failure -j "${MRS_JOBS:-$(nproc)}"
