#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry and the AppStream metadata pass the freedesktop.org checkers, and the
# entry opens the ADIF type that the MIME package defines, with the file it is given.
# Arguments: the desktop entry, the built metainfo file, the MIME package.
set -uo pipefail
entry=$1 metainfo=$2 mime=$3

for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (Debian packages desktop-file-utils, appstream)"
    exit 77
  fi
done
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
# Hints (another category that might suit) are shown, not failed.
checked=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $checked"
[[ -n $checked ]] && echo "$checked"
[[ $checked != *"error: "* && $checked != *"warning: "* ]] ||
  fail "desktop-file-validate has something to say: $checked"
checked=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
  fail "appstreamcli validate: $checked"
[[ $checked != *"W: "* && $checked != *"E: "* ]] || fail "appstreamcli validate: $checked"

type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime")
[[ $type == application/x-adif ]] || fail "the MIME package defines '$type'"
grep -qx "MimeType=$type;" "$entry" || fail "the desktop entry does not open $type"
grep -qx 'Exec=qsomend %f' "$entry" || fail "the desktop entry does not pass the file"
grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "the metainfo does not provide $type"
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $(basename "$entry")"
exit $failed
