#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs the main job: the demonstration of the whole
# road of a survey on synthetic data (mrs demo), in build/demo.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
dir=$(scripts/build.sh | tail -n 1)

# The picture at the end is drawn without a display.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
"$dir/cli/mrs" demo "$dir/demo"
