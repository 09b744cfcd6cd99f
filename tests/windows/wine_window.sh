# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests and the pictures of the Windows window: an X server of their own (Xvfb, at
# 96 dpi), the window program under Wine in a Wine desktop on it (a window of its own on the X
# server, in which Wine draws the windows' frames and moves the focus as Windows does), and ways
# to wait for a window and to drive it from the keyboard as a user would (xdotool).
#
#   wine_window_start WINE_RUN PREFIX WORK   the X server; WORK holds its files
#   wine_window_run PROGRAM ARGS...          PROGRAM in a Wine desktop; its pid in $wine_pid
#   wine_window_wait TITLE                   until a window of that title shows (a regex)
#   wine_window_gone TITLE                   until none shows
#   wine_window_click_into TITLE             a click on the window's background: it is active
#   wine_window_stop                         ends what was started here
# Each says what went wrong on standard error and returns 1.

wine_window_needs() {
  local tool
  for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed (Debian packages xvfb and xdotool; ./test installs them)"
      return 77
    fi
  done
}

wine_window_start() {
  wine_run=$1 wine_prefix=$2 wine_work=$3
  wine_pid='' xvfb_pid=''
  # Xvfb picks a free display and writes its number once it accepts connections.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$wine_work/display" \
    2>"$wine_work/xvfb.log" &
  xvfb_pid=$!
  local i
  for i in $(seq 100); do
    [ -s "$wine_work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$wine_work/display" ]; then
    echo "the X server did not start: $(cat "$wine_work/xvfb.log")" >&2
    return 1
  fi
  export DISPLAY=":$(cat "$wine_work/display")"
}

wine_window_run() {
  # A desktop of its own name: tests running at once share the Wine folder.
  setsid "$wine_run" "$wine_prefix" explorer "/desktop=qsomend-$$-$RANDOM,1024x768" "$@" \
    >>"$wine_work/wine.log" 2>&1 &
  wine_pid=$!
}

wine_window_wait() {
  if ! timeout 30 xdotool search --sync --name "$1" >/dev/null 2>&1; then
    echo "no window titled '$1' showed" >&2
    return 1
  fi
}

wine_window_gone() {
  local i
  for i in $(seq 100); do
    xdotool search --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "the window titled '$1' stayed" >&2
  return 1
}

wine_window_click_into() {
  local window
  window=$(xdotool search --name "$1" 2>/dev/null | head -1)
  [ -n "$window" ] || { echo "no window titled '$1' to click into" >&2; return 1; }
  # Above the panel, right of the label: the window's own background.
  xdotool mousemove --window "$window" 200 8 click 1
  sleep 0.5
}

# Waits up to 30 s for the program started by wine_window_run to end.
wine_window_ended() {
  local i
  for i in $(seq 300); do
    kill -0 "$wine_pid" 2>/dev/null || { wine_pid=''; return 0; }
    sleep 0.1
  done
  echo "the program did not end" >&2
  return 1
}

wine_window_stop() {
  [ -n "$wine_pid" ] && kill -- "-$wine_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wine_pid='' xvfb_pid=''
  return 0
}
