#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page: it carries the program's version, describes every option that
# `qsomend --help` lists, and groff finds nothing to warn about in it.
set -uo pipefail
page=$1
qsomend=$2
version=$3
help=$("$qsomend" --help) || exit 1
failed=0

if ! grep -qx '\.TH QSOMEND 1 "" "qsomend '"$version"'" "User Commands"' "$page"; then
  echo "FAIL: the title line does not give version $version: $(grep '^\.TH' "$page")"
  failed=1
fi
# The text as written, with groff's \- made plain again.
text=$(sed 's/\\-/-/g' "$page")
for option in $(grep -oE '(^|[ ,])--?[a-z][a-z0-9-]*' <<<"$help" | tr -d ' ,' | sort -u); do
  if ! grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|\$)" <<<"$text"; then
    echo "FAIL: $option is in qsomend --help but not in the manual page"
    failed=1
  fi
done
((failed == 0)) || exit 1

if ! command -v groff >/dev/null; then
  echo "skipped: groff is not installed (Debian package groff-base), the page is not checked"
  exit 77
fi
warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
if [[ -n $warnings ]]; then
  echo "FAIL: groff warns:"
  echo "$warnings"
  failed=1
fi
# On an 80-column terminal nothing runs past the edge.
long=$(groff -man -Tascii -rLL=78n -P-cbou "$page" 2>/dev/null | awk 'length > 80')
if [[ -n $long ]]; then
  echo "FAIL: lines longer than 80 columns:"
  echo "$long"
  failed=1
fi
exit $failed
