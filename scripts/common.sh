# Shared by the build and test commands: paths and the Wine programs.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# A helper or a second checkout can build elsewhere: ORLIX_BUILD_ROOT, ORLIX_DIST.
build_root=${ORLIX_BUILD_ROOT:-$root/build}
dist_dir=${ORLIX_DIST:-$root/dist}
# ORLIX_JOBS caps the build's parallel jobs when several checkouts build side by side.
jobs=${ORLIX_JOBS:-$(nproc 2>/dev/null || echo 2)}

find_wine_tool() { # name, then fallbacks under Debian's private wine folder
  local name=$1
  command -v "$name" 2>/dev/null && return
  for f in /usr/lib/wine/"$name" /usr/lib/wine/"${name}64"; do
    [ -x "$f" ] && { echo "$f"; return; }
  done
  return 1
}
