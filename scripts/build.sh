#!/usr/bin/env bash
# Builds Orlix.wlx64 and Orlix.wlx into dist/ (the test programs are built by the test command).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$root/scripts/setup.sh"

configure() { # arch, more cmake arguments
  cmake -S "$root" -B "$build_root/$1" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$1-w64-mingw32.cmake" \
    -DORLIX_BUILD_TESTS=ON -DORLIX_DIST_DIR="$dist_dir" "${@:2}" >/dev/null
}
configure i686
cmake --build "$build_root/i686" --target Orlix -j "$jobs"
# The 64-bit tests also run the 32-bit build's programs, where the machine can.
configure x86_64 -DORLIX_OTHER_BUILD="$build_root/i686"
cmake --build "$build_root/x86_64" --target Orlix -j "$jobs"
echo "built: $dist_dir/Orlix.wlx64 $dist_dir/Orlix.wlx"
