#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The shared MIME database, with our package added in a folder of the test's own (the
# system's database stays untouched), types ADIF logs as ADIF: by name, and by content where
# the name says nothing, ahead of AAC audio, whose magic is the "ADIF" of "ADIF export".
# Argument: the MIME package (ui/qsomend-mime.xml).
set -uo pipefail
package=$1

for tool in update-mime-database gio; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (Debian packages shared-mime-info, libglib2.0-bin)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data/mime/packages" "$work/files"
cp "$package" "$work/data/mime/packages/qsomend.xml"
if ! update-mime-database "$work/data/mime" >"$work/update.log" 2>&1; then
  cat "$work/update.log"
  echo "FAIL: update-mime-database refused the package"
  exit 1
fi

failed=0
# name, content, type expected
check() {
  local name=$1 content=$2 want=$3 got
  printf '%b' "$content" >"$work/files/$name"
  got=$(XDG_DATA_HOME=$work/data XDG_DATA_DIRS=/usr/local/share:/usr/share \
    gio info -a standard::content-type "$work/files/$name" | sed -n 's/^ *standard::content-type: //p')
  if [[ $got != "$want" ]]; then
    echo "FAIL: $name ($content) is typed $got, not $want"
    failed=1
  fi
}
export_header='ADIF export from DX4WIN\r\n<adif_ver:5>2.2.7\r\n<EOH>\r\n<call:5>QX1AA <eor>\r\n'
check log.adi "$export_header" application/x-adif
check LOG.ADIF "$export_header" application/x-adif
check Log.Adi 'no header at all\r\n' application/x-adif
check log "$export_header" application/x-adif
check header-end-only 'ADIF export\r\n<eOh>\r\n' application/x-adif
check version-only '<ADIF_Ver:3>1.0 and nothing else\r\n' application/x-adif
check late-header-end "$(printf 'ADIF export %.0s' {1..200})\r\n<eoh>\r\n" application/x-adif
# Not a log: AAC audio keeps its type.
check audio 'ADIF\x00\x01\x02\x03 no header end' audio/aac
check notes.txt 'ADIF export\r\n<eoh>\r\n' text/plain
exit $failed
