#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with an X server of its own (Xvfb, 96 dpi) as its display; skips (exit status
# 77), saying why, without Xvfb.  with_x_server.sh COMMAND ARGS...
set -uo pipefail
here=$(dirname "$0")
. "$here/wine_window.sh"
wine_window_needs || exit $?
work=$(mktemp -d "${TMPDIR:-/tmp}/qsomend-x-XXXXXX")
trap 'wine_window_stop; rm -rf "$work"' EXIT
wine_window_start "" "" "$work" || exit 1
"$@"
