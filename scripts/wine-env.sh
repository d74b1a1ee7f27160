# Sourced by the test and benchmark commands: a private Wine prefix under the build folder, one
# persistent wineserver for the run, and (with --display) an Xvfb display. Stopped on exit.
wine64=$(find_wine_tool wine64)
wineserver=$(find_wine_tool wineserver)

export WINEPREFIX="$build_root/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
export LANG=en_US.UTF-8
unset LC_ALL DISPLAY

xvfb_pid=
stop_wine_env() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  "$wineserver" -k >/dev/null 2>&1 || true
}

start_wine_env() { # [--display]
  trap stop_wine_env EXIT
  trap 'exit 130' INT TERM
  mkdir -p "$WINEPREFIX"
  # Detached, so that the server holds no terminal.
  setsid "$wineserver" -p </dev/null >/dev/null 2>&1 &
  # Wine's services inherit the streams of the first program: give them none.
  "$wine64" wineboot </dev/null >/dev/null 2>&1 || true
  [ "${1:-}" = --display ] || return 0
  local n
  for n in $(seq 90 250); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
      xvfb_pid=$!
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      export DISPLAY=":$n"
      return 0
    fi
  done
}
