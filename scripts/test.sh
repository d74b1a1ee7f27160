#!/usr/bin/env bash
# Builds both plugins and every test program of both bitnesses, then runs all tests under Wine:
# the 64-bit programs against Orlix.wlx64, the 32-bit ones against Orlix.wlx.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$root/scripts/build.sh"
cmake --build "$build_root/x86_64" -j "$jobs"
cmake --build "$build_root/i686" -j "$jobs"

# One ctest run over both builds: one summary, and the desktop lock holds across them.
printf 'subdirs("x86_64" "i686")\n' >"$build_root/CTestTestfile.cmake"
selection=()
if can_run_32bit && find_wine32 >/dev/null; then
  export ORLIX_RUN_32BIT=1
else
  echo "test: 32-bit tests skipped: this machine cannot run 32-bit programs (a tiny 32-bit program was refused); Orlix.wlx is checked as a file only"
  selection=(-R '(-64|^deliverables-32)$')
fi

source "$root/scripts/wine-env.sh"
start_wine_env --display
ctest --test-dir "$build_root" --output-on-failure --timeout 600 -j "$jobs" "${selection[@]}" "$@"
# The README's own command, once on a sample, headless.
DISPLAY= "$root/scripts/show.sh" "$root/tools/samples/Demo.cpp"
