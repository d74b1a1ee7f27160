#!/usr/bin/env bash
# Builds Orlix.wlx64 and Orlix.wlx into dist/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$root/scripts/setup.sh"

configure() { # arch, tests on/off, more cmake arguments
  cmake -S "$root" -B "$build_root/$1" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$1-w64-mingw32.cmake" \
    -DORLIX_BUILD_TESTS="$2" -DORLIX_DIST_DIR="$dist_dir" "${@:3}" >/dev/null
}
configure i686 OFF
cmake --build "$build_root/i686" --target Orlix -j "$jobs"
# The 64-bit tests also check the 32-bit plugin's file.
configure x86_64 ON -DORLIX_DLL32="$dist_dir/Orlix.wlx"
cmake --build "$build_root/x86_64" --target Orlix -j "$jobs"
echo "built: $dist_dir/Orlix.wlx64 $dist_dir/Orlix.wlx"
