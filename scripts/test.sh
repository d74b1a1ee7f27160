#!/usr/bin/env bash
# Builds both plugins and every test program, then runs all tests under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$root/scripts/build.sh"
cmake --build "$build_root/x86_64" -j "$jobs"

wine64=$(find_wine_tool wine64)
wineserver=$(find_wine_tool wineserver)

# The test run owns its Wine environment.
export WINEPREFIX="$build_root/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
export LANG=en_US.UTF-8
unset LC_ALL DISPLAY

xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  "$wineserver" -k >/dev/null 2>&1 || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$WINEPREFIX"
# A persistent server for the whole run, detached so it holds no terminal.
setsid "$wineserver" -p </dev/null >/dev/null 2>&1 &
# Wine's services inherit the streams of the first program: give them none.
"$wine64" wineboot </dev/null >/dev/null 2>&1 || true

# A free display for the tests that make windows.
for n in $(seq 90 250); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export DISPLAY=":$n"
    break
  fi
done

ctest --test-dir "$build_root/x86_64" --output-on-failure --timeout 600 "$@"
