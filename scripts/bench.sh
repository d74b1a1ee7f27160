#!/usr/bin/env bash
# Builds and runs the benchmark under Wine, with a display for the view workloads. Arguments go
# to the benchmark (--scale 0.1 for smaller inputs, --only 1 for the workloads whose name starts
# with "1"). --base COMMIT (first) also builds that commit beside this tree and, in the same run,
# runs its benchmark with the same arguments first and then this one with its plugin as the former.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
base=
if [ "${1:-}" = --base ]; then
  base=$(git -C "$root" rev-parse --verify "${2:?--base needs a commit}^{commit}")
  shift 2
fi
"$root/scripts/build.sh" >/dev/null
cmake --build "$build_root/x86_64" -j "$jobs" --target orlix_bench >/dev/null

former=()
if [ -n "$base" ]; then
  base_root="$build_root/base"
  rm -rf "$base_root/src"
  mkdir -p "$base_root/src"
  git -C "$root" archive "$base" | tar -x -C "$base_root/src"
  ORLIX_BUILD_ROOT="$base_root/build" ORLIX_DIST="$base_root/dist" "$base_root/src/scripts/build.sh" >/dev/null
  cmake --build "$base_root/build/x86_64" -j "$jobs" --target orlix_bench >/dev/null
  former=(--former "Z:$base_root/dist/Orlix.wlx64")
fi

source "$root/scripts/wine-env.sh"
start_wine_env --display
if [ -n "$base" ]; then
  echo "== the former commit ${base:0:10}"
  "$wine64" "$base_root/build/x86_64/bench/orlix_bench.exe" "$@"
  echo "== this tree"
fi
"$wine64" "$build_root/x86_64/bench/orlix_bench.exe" "${former[@]}" "$@"
