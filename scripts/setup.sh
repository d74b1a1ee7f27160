#!/usr/bin/env bash
# Installs what the build and the tests need; quick when all of it is present.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

packages=(
  cmake
  make
  g++-mingw-w64-x86-64-posix
  g++-mingw-w64-i686-posix
  binutils-mingw-w64-x86-64
  binutils-mingw-w64-i686
  wine64
  xvfb
  googletest
  fonts-dejavu-core   # monospace font the view tests name
  fonts-wqy-microhei  # CJK font for double-width tests
)

# Where the machine runs 32-bit programs, the 32-bit plugin is tested under Wine's 32-bit half,
# which Debian ships for the i386 architecture.
add_i386=
if can_run_32bit; then
  packages+=(wine32:i386)
  dpkg --print-foreign-architectures | grep -qx i386 || add_i386=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  if [ -n "$add_i386" ]; then "${sudo_cmd[@]}" dpkg --add-architecture i386; fi
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
