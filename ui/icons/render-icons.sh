#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the icon (ui/qsomend.svg) as the PNGs committed beside it, one per size of the
# hicolor theme: desktops and the window use them without an SVG renderer. Run it after
# changing the SVG. Needs rsvg-convert (Debian package librsvg2-bin) and optipng.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" "$here/../qsomend.svg" \
    --output "$here/qsomend-$size.png"
  # Smaller, and the same bytes on every run: no time stamp.
  optipng -quiet -o7 -strip all "$here/qsomend-$size.png"
done
