# Sourced by the test and benchmark commands: a private Wine prefix under the build folder, one
# persistent wineserver for the run, and (with --display) an Xvfb display. Stopped on exit.
wine64=$(find_wine_tool wine64)
wineserver=$(find_wine_tool wineserver)

export WINEPREFIX="$build_root/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
export LANG=en_US.UTF-8
unset LC_ALL DISPLAY
# File names are Unix names in the locale's character set: without an installed UTF-8 locale
# Wine could make no file whose name has a character outside ASCII. The ANSI code page stays 1252.
export LC_CTYPE=C.UTF-8

xvfb_pid=
stop_wine_env() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  "$wineserver" -k >/dev/null 2>&1 || true
}

start_wine_env() { # [--display]
  trap stop_wine_env EXIT
  trap 'exit 130' INT TERM
  mkdir -p "$WINEPREFIX"
  # The display comes first: the desktop process that wineboot starts picks its graphics
  # driver once, and without a display every later window fails to be created.
  if [ "${1:-}" = --display ]; then start_display || return 1; fi
  # Detached, so that the server holds no terminal.
  setsid "$wineserver" -p </dev/null >/dev/null 2>&1 &
  # Wine's services inherit the streams of the first program: give them none.
  "$wine64" wineboot </dev/null >/dev/null 2>&1 || true
  # Xvfb has no window manager: Wine would wait 2 s for one whenever a framed window hides.
  if [ "${1:-}" = --display ]; then
    "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
  fi
}

start_display() {
  # Xvfb picks a free display itself and names it when it is ready, so parallel runs never share
  # (or race for) one.
  local fifo="$WINEPREFIX/.xvfb-display" n
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 3>"$fifo" &
  xvfb_pid=$!
  read -r -t 20 n <"$fifo" || true
  rm -f "$fifo"
  [ -n "$n" ] || { echo "wine-env: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$n"
}
