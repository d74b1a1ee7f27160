#!/usr/bin/env bash
# A longer random walk of user actions than the suite's, comparing after every action what the
# viewer shows with a whole repaint (tests/plugin/PaintWalkTest.cpp). Usage:
#   ./scripts/paint-walk.sh [STEPS [SEED]]
# STEPS per configuration (default 2000), the first SEED (default 1).
# A difference names its configuration, seed and step; the two pictures of each of the first
# ones are saved under build/paint-walk/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
steps=${1:-2000}
seed=${2:-1}
"$root/scripts/build.sh" >/dev/null
cmake --build "$build_root/x86_64" -j "$jobs" --target orlix_plugin_tests >/dev/null

source "$root/scripts/wine-env.sh"
start_wine_env --display
export ORLIX_PAINT_WALK_STEPS=$steps ORLIX_PAINT_WALK_SEED=$seed
"$wine64" "$build_root/x86_64/tests/orlix_plugin_tests.exe" --gtest_filter='Configurations/PaintWalk.*'
