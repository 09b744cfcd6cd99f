#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows window under Wine, driven from the keyboard as a user would: a log handed over as
# Open with does (qsomend.exe LOG) is the source with Go! focused; Space runs it, the closing
# box offers "Review changes...", which opens the review, and Escape closes that; Add takes a
# typed call; Exit saves the settings. The output and the settings file are then checked byte
# for byte. Then qsomend.com, typed without a command, opens the window and returns at once with
# status 0, and Alt+F4 closes the window.
# window_test.sh WINE_RUN PREFIX PROGRAM_FOLDER SAMPLE EXPECTED_OUTPUT
set -uo pipefail
here=$(dirname "$0")
wine_run=$1 prefix=$2 programs=$3 sample=$4 expected=$5
. "$here/wine_window.sh"
wine_window_needs || exit $?

work=$(mktemp -d "${TMPDIR:-/tmp}/qsomend-window-XXXXXX")
trap 'wine_window_stop; rm -rf "$work"' EXIT
fail() {
  echo "window_test: $*" >&2
  echo "--- wine's output:" >&2
  cat "$work/wine.log" >&2 2>/dev/null
  exit 1
}

# A portable copy: the settings file beside the program is the one it reads and saves.
mkdir "$work/program" "$work/logs"
cp "$programs/qsomend.exe" "$programs/qsomend.com" "$work/program/"
printf 'TRUE\r\nTRUE\r\n0\r\nQX7OP\r\nQX9OP\r\n' >"$work/program/qsomend.ini"
log="$work/logs/my log.adi"
cp "$sample" "$log"

wine_window_start "$wine_run" "$prefix" "$work" || fail "no X server"

wine_window_run "$work/program/qsomend.exe" "$log"
wine_window_wait '^QSOMEND Conversion$' || fail "the window did not open"
wine_window_click_into '^QSOMEND Conversion$' || fail "cannot reach the window"

# Go! has the focus: Space runs the conversion, and its closing box shows.
xdotool key space
wine_window_wait '^Komunikat$' || fail "Go! with Space showed no closing box"
cmp "$expected" "$work/logs/my log_new.adi" || fail "the output is not the expected conversion"

# Tab from OK to "Review changes...", Space: the review of the run.
xdotool key Tab space
wine_window_gone '^Komunikat$' || fail "the closing box stayed"
wine_window_wait '^Review changes - .*my log\.adi$' || fail "no review opened"
xdotool key Escape
wine_window_gone '^Review changes - ' || fail "Escape did not close the review"

# The focus is back on Go!; Add is eight steps on in the tab order.
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab space
wine_window_wait '^Add Operator$' || fail "Add showed no input box"
xdotool type 'qx2ab/p'
xdotool key Return
wine_window_gone '^Add Operator$' || fail "the input box stayed"

# Exit, six steps back from Add, saves the settings and ends the program.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
wine_window_ended || fail "Exit did not end the program"
saved=$(od -An -c "$work/program/qsomend.ini" | tr -s ' ')
wanted=$(printf 'TRUE\r\nTRUE\r\n1\r\nQX2AB/P\r\nQX7OP\r\nQX9OP\r\n' | od -An -c | tr -s ' ')
[ "$saved" = "$wanted" ] || fail "the settings saved are$saved, not$wanted"

# qsomend.com without a command, as typed in a console: it opens the window and returns at once.
windows_path() { echo "Z:${1//\//\\}"; }
status="$work/com-status"
wine_window_run cmd /c "$(windows_path "$work/program/qsomend.com") & echo %errorlevel% > $(windows_path "$status")"
wine_window_wait '^QSOMEND Conversion$' || fail "qsomend.com opened no window"
for i in $(seq 100); do
  [ -s "$status" ] && break
  sleep 0.1
done
[ "$(tr -d '\r\n ' <"$status" 2>/dev/null)" = 0 ] ||
  fail "qsomend.com did not return at once with status 0 while the window shows"
wine_window_click_into '^QSOMEND Conversion$' || fail "cannot reach the window"
xdotool key alt+F4
wine_window_gone '^QSOMEND Conversion$' || fail "Alt+F4 did not close the window"
wine_window_ended || fail "the window program did not end after Alt+F4"
echo "window_test: passed"
