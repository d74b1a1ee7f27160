#!/usr/bin/env bash
# Shows files in the plugin through the stand-in host, as the host's Lister would:
#   ./scripts/show.sh [FILE...]
# Installs what is missing, builds dist/ and the host, then opens the FILEs (without one, a shipped
# sample). On $DISPLAY when set; otherwise under a private Xvfb, saving build/show/<name>.png.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
user_display=${DISPLAY:-}
"$root/scripts/build.sh"
cmake --build "$build_root/x86_64" --target OrlixHost -j "$jobs"

files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$root/tools/samples/Demo.cpp")
win_files=()
for f in "${files[@]}"; do
  [ -e "$f" ] || { echo "show: no such file: $f" >&2; exit 2; }
  win_files+=("Z:$(cd "$(dirname "$f")" && pwd)/$(basename "$f")")
done
host=("$build_root/x86_64/tools/OrlixHost.exe" --plugin "Z:$dist_dir/Orlix.wlx64")

source "$root/scripts/wine-env.sh"
if [ -n "$user_display" ]; then
  start_wine_env
  export DISPLAY=$user_display
  "$wine64" "${host[@]}" "${win_files[@]}"
else
  start_wine_env --display
  mkdir -p "$build_root/show"
  png="$build_root/show/$(basename "${files[0]}").png"
  "$wine64" "${host[@]}" --screenshot "Z:$png" "${win_files[@]}"
  echo "show: $png"
fi
