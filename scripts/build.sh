#!/usr/bin/env bash
# Builds Orlix.wlx64 and Orlix.wlx into dist/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$root/scripts/setup.sh"

configure() { # arch, tests on/off
  cmake -S "$root" -B "$build_root/$1" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$1-w64-mingw32.cmake" \
    -DORLIX_BUILD_TESTS="$2" -DORLIX_DLL32="$dist_dir/Orlix.wlx" -DORLIX_DIST_DIR="$dist_dir" >/dev/null
}
configure i686 OFF
cmake --build "$build_root/i686" --target Orlix -j "$jobs"
configure x86_64 ON
cmake --build "$build_root/x86_64" --target Orlix -j "$jobs"
echo "built: $dist_dir/Orlix.wlx64 $dist_dir/Orlix.wlx"
