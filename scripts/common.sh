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

# Whether this machine runs 32-bit programs, asked of a tiny one (a kernel may be built with the
# 32-bit interface and still have it switched off). The program is a 96-byte 32-bit ELF file: its
# header, one loadable segment, and exit(42) through the 32-bit system-call gate.
can_run_32bit() {
  local probe="$build_root/.probe32"
  mkdir -p "$build_root"
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x54\x00\x00\x00\x54\x80\x04\x08\x54\x80\x04\x08\x0c\x00\x00\x00\x0c\x00\x00\x00\x05\x00\x00\x00\x01\x00\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$probe"
  chmod +x "$probe"
  local rc=0
  "$probe" 2>/dev/null || rc=$?
  rm -f "$probe"
  [ "$rc" = 42 ]
}

# Wine's 32-bit loader, present where Debian's wine32 is installed.
find_wine32() {
  [ -x /usr/lib/wine/wine ] && { echo /usr/lib/wine/wine; return; }
  return 1
}
