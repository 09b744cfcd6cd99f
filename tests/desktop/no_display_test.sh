#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Without a display the window cannot open: the program says so, points to the command line
# and exits with status 1, rather than aborting as Qt would. Also when a display is named but
# no server answers there.
# Argument: the built qsomend.
set -uo pipefail
qsomend=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'ADIF export\r\n<eoh>\r\n' >"$work/log.adi"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
# Runs qsomend with no display and no chosen Qt platform (the tests' own environment sets
# QT_QPA_PLATFORM=offscreen) and the variables given; sets status, out and err.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/config" \
    "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

message="qsomend: cannot open the window: no display (set DISPLAY or WAYLAND_DISPLAY), or convert on the command line: qsomend convert --help"
for arguments in "" "$work/log.adi"; do
  run "$qsomend" $arguments
  [[ $status == 1 ]] || fail "qsomend $arguments without a display: exit status $status"
  [[ $err == "$message" ]] || fail "qsomend $arguments without a display said: $err"
  [[ -z $out ]] || fail "qsomend $arguments without a display printed: $out"
done

# A display that no server serves.
for ((n = 4095; n > 4000; --n)); do
  [[ -e /tmp/.X11-unix/X$n ]] || break
done
run DISPLAY=":$n" "$qsomend"
[[ $status == 1 ]] || fail "qsomend on the display :$n that no server serves: exit status $status"
[[ $err == "qsomend: cannot open the window: "*", or convert on the command line: qsomend convert --help" ]] ||
  fail "qsomend on the display :$n that no server serves said: $err"
[[ $err != *Reinstalling* && $(wc -l <"$work/err") == 1 ]] || fail "Qt's own text came through: $err"

# The command line needs no display.
run "$qsomend" convert --no-settings --no-operator-field -q "$work/log.adi"
[[ $status == 0 && -f $work/log_new.adi ]] || fail "qsomend convert without a display: $status $err"
exit $failed
