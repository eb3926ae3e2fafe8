#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs the main job: the demonstration of the whole
# road of a survey on synthetic data (mrs demo), in build/demo. The build's progress and its
# errors are shown as they come (scripts/build.sh); build jobs: MRS_JOBS or one per processor.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
dir=$(scripts/build.sh)

# The tool draws its picture without a display; it needs no toolkit variables.
"$dir/cli/mrs" demo "$dir/demo"
