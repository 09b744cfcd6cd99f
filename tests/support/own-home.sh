#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test in a home folder of its own, made afresh and removed when the test ends: HOME,
# the XDG folders, a runtime folder and TMPDIR all lie inside it. What Qt and the desktop tools
# keep there (the file dialog's history, caches, the runtime folder, lintian's temporary
# files) never reaches the user's home or the temporary folder, and no test sees what an
# earlier one left. The test's exit status is this script's.
#   own-home.sh COMMAND [ARGUMENT...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/qsomend-home-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
# Ended by a signal (ctest's timeout), the folder goes too.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -m 700 "$home/runtime" && mkdir "$home/tmp" || exit 1
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
  XDG_DATA_HOME=$home/.local/share XDG_STATE_HOME=$home/.local/state \
  XDG_RUNTIME_DIR=$home/runtime TMPDIR=$home/tmp "$@"
