#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Packs PNG pictures (square, 256 pixels at most, each its own size) into one Windows icon
# file: make-icon.sh OUT.ico PNG... Windows reads PNG-compressed icon images since Vista.
set -eu
out=$1
shift

# A little-endian number of the given bytes, as printf escapes.
le() {
  value=$1 bytes=$2 text=
  while [ "$bytes" -gt 0 ]; do
    text="$text\\$(printf '%03o' $((value & 255)))"
    value=$((value >> 8))
    bytes=$((bytes - 1))
  done
  printf "$text"
}

# The width of a PNG: bytes 16 to 19 of its header, big-endian.
width() {
  od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'
}

tmp="$out.tmp"
{
  le 0 2
  le 1 2
  le $# 2
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    size=$(wc -c <"$png")
    w=$(width "$png")
    [ "$w" -ge 1 ] && [ "$w" -le 256 ] || { echo "make-icon.sh: $png: width $w" >&2; exit 1; }
    le $((w & 255)) 1  # 256 is written as 0
    le $((w & 255)) 1
    le 0 1  # no palette
    le 0 1
    le 1 2  # planes
    le 32 2  # bits per pixel
    le "$size" 4
    le "$offset" 4
    offset=$((offset + size))
  done
  cat "$@"
} >"$tmp"
mv "$tmp" "$out"
