#!/usr/bin/env bash
# Shows files in the plugin through the stand-in host, as the host's Lister would:
#   ./scripts/show.sh [--32] [FILE...]
# Installs what is missing, builds dist/ and the host, then opens the FILEs (without one, a shipped
# sample). On $DISPLAY when set; otherwise under a private Xvfb, saving build/show/<name>.png.
# With --32 the 32-bit host shows them through Orlix.wlx, where the machine runs 32-bit programs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
user_display=${DISPLAY:-}
arch=x86_64 plugin=Orlix.wlx64 suffix=
if [ "${1:-}" = --32 ]; then
  shift
  arch=i686 plugin=Orlix.wlx suffix=-32
  can_run_32bit || { echo "show: this machine cannot run 32-bit programs" >&2; exit 2; }
fi
"$root/scripts/build.sh"
cmake --build "$build_root/$arch" --target OrlixHost -j "$jobs"

files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$root/tools/samples/Demo.cpp")
win_files=()
for f in "${files[@]}"; do
  [ -e "$f" ] || { echo "show: no such file: $f" >&2; exit 2; }
  win_files+=("Z:$(cd "$(dirname "$f")" && pwd)/$(basename "$f")")
done
host=("$build_root/$arch/tools/OrlixHost.exe" --plugin "Z:$dist_dir/$plugin")

source "$root/scripts/wine-env.sh"
loader=$wine64
if [ "$arch" = i686 ]; then loader=$(find_wine32) || { echo "show: Wine's 32-bit loader is missing" >&2; exit 2; }; fi
# A prefix of its own, dressed like a Windows desktop: Wine lacks the Windows fonts, so the
# default editor faces are replaced by a monospace font that is installed.
export WINEPREFIX="$build_root/show-prefix"
dress_prefix() {
  local face
  for face in "Cascadia Mono" Consolas; do
    "$wine64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "DejaVu Sans Mono" /f >/dev/null 2>&1 || true
  done
  "$wine64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Segoe UI" /d "DejaVu Sans" /f >/dev/null 2>&1 || true
}
if [ -n "$user_display" ]; then
  start_wine_env
  dress_prefix
  export DISPLAY=$user_display
  "$loader" "${host[@]}" "${win_files[@]}"
else
  start_wine_env --display
  dress_prefix
  mkdir -p "$build_root/show"
  png="$build_root/show/$(basename "${files[0]}")$suffix.png"
  "$loader" "${host[@]}" --screenshot "Z:$png" "${win_files[@]}"
  echo "show: $png"
fi
