#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
dir=$(scripts/build.sh | tail -n 1)
"$dir/cli/mrs" validate examples/job.qmc
