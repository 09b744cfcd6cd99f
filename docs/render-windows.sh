#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures the Windows window under Wine, on Xvfb at 96 dpi, for the README: the main window
# with a log picked and a sample operator list to docs/windows-window.png, and the review of that
# log's conversion to docs/windows-review.png. Both show what the window shows (its client area,
# as docs/window.png does). The windows stand on the X server as they are, without a Wine desktop
# around them: each is then an X window of exactly its client area.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/.ci/install-packages" build windows xserver
cmake --preset windows -S "$root" >/dev/null
cmake --build "$root/build/windows" -j2 --target qsomend_window_program >/dev/null
. "$root/tests/windows/wine_window.sh"
wine_window_needs
prefix="$root/build/windows/wine"
work="$(mktemp -d)"
# The log where a Windows user keeps one, in the Wine folder's C: drive.
logs="$prefix/drive_c/Logs"
trap 'wine_window_stop; rm -rf "$work" "$logs"' EXIT
mkdir -p "$work/program" "$logs"
cp "$root/build/windows/app/qsomend.exe" "$work/program/"
printf 'TRUE\r\nTRUE\r\n1\r\nQX9OP\r\nQX7OP\r\nQX2AB/P\r\n' >"$work/program/qsomend.ini"
cp "$root/examples/sample.adi" "$logs/dx4win-2004.adi"

# The window titled $1, given the keyboard.
focus() {
  wine_window_wait "$1"
  xdotool windowfocus --sync "$(xdotool search --name "$1" | head -1)"
  sleep 0.5
}

# The window titled $1 into $2.
picture() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name "$1" | head -1)")"
  xwd -root -silent | xwdtopnm 2>/dev/null |
    pnmcut -left "$X" -top "$Y" -width "$WIDTH" -height "$HEIGHT" | pnmtopng -compression 9 >"$2"
  echo "wrote $2"
}

wine_window_start "$root/cmake/wine-run" "$prefix" "$work"
setsid "$root/cmake/wine-run" "$prefix" "$work/program/qsomend.exe" 'C:\Logs\dx4win-2004.adi' \
  >"$work/wine.log" 2>&1 &
wine_pid=$!
focus '^QSOMEND Conversion$'
xdotool mousemove 0 0
# From Go! to the operator list, whose second entry is then selected.
xdotool key Tab Tab Tab Tab Tab Tab Down Down
sleep 1
picture '^QSOMEND Conversion$' "$root/docs/windows-window.png"

# Back to Go!, the run, and its review with the second change current.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
# Keys go on to the closing box, which Wine makes the active window.
wine_window_wait '^Komunikat$'
sleep 0.5
xdotool key Tab space
focus '^Review changes - '
xdotool key Down Down
sleep 1
picture '^Review changes - ' "$root/docs/windows-review.png"
