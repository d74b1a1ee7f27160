#!/usr/bin/env bash
# Builds and runs the benchmark under Wine, with a display for the view workloads. Arguments go
# to the benchmark (--scale 0.1 for smaller inputs, --only 1 for the workloads whose name starts
# with "1").
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$root/scripts/build.sh" >/dev/null
cmake --build "$build_root/x86_64" -j "$jobs" --target orlix_bench >/dev/null

source "$root/scripts/wine-env.sh"
start_wine_env --display
"$wine64" "$build_root/x86_64/bench/orlix_bench.exe" "$@"
