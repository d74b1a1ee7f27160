#!/usr/bin/env bash
# Runs every operation that builds a new Document or holds more memory than the shown one on a
# large generated C file in a 32-bit process (the plugin's own code, built for i686), and reports
# what each did; then finds the largest such file that the 32-bit build shows, to a step of
# ORLIX_LARGE_STEP MiB (default 16). ORLIX_LARGE_BITS=64 runs the 64-bit build instead, for
# comparison.
#   scripts/large-file-32.sh [MIB...]   the file sizes for the operations (default: 200)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$root/scripts/setup.sh"
bits=${ORLIX_LARGE_BITS:-32}
if [ "$bits" = 64 ]; then
  arch=x86_64 wine=$(find_wine_tool wine64)
else
  # The 32-bit loader only: find_wine_tool would fall back to the 64-bit one.
  arch=i686 wine=$(command -v wine || echo /usr/lib/wine/wine)
  if ! "$wine" --version >/dev/null 2>&1; then
    echo "large-file-32: this machine cannot run 32-bit programs (no working 32-bit Wine loader)" >&2
    exit 1
  fi
fi
cmake -S "$root" -B "$build_root/$arch" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch-w64-mingw32.cmake" \
  -DORLIX_BUILD_TESTS=ON -DORLIX_DIST_DIR="$dist_dir" >/dev/null
cmake --build "$build_root/$arch" -j "$jobs" --target orlix_bench >/dev/null

source "$root/scripts/wine-env.sh"
start_wine_env --display
bench="$build_root/$arch/bench/orlix_bench.exe"

for mib in "${@:-200}"; do
  "$wine" "$bench" --large-file-operations "$mib" || true
done

# The largest file shown: every size is opened in a fresh process of its own.
step=${ORLIX_LARGE_STEP:-16}
low=0 high=512
while [ $((high - low)) -gt "$step" ]; do
  mid=$(((low + high) / 2))
  if "$wine" "$bench" --large-file-open "$mid"; then low=$mid; else high=$mid; fi
done
echo "largest file shown by the $bits-bit build: between $low and $high MiB"
