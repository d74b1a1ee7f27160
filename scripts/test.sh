#!/usr/bin/env bash
# Builds both plugins and every test program, then runs all tests under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$root/scripts/build.sh"
cmake --build "$build_root/x86_64" -j "$jobs"

source "$root/scripts/wine-env.sh"
start_wine_env --display
ctest --test-dir "$build_root/x86_64" --output-on-failure --timeout 600 "$@"
# The README's own command, once on a sample, headless.
DISPLAY= "$root/scripts/show.sh" "$root/tools/samples/Demo.cpp"
