#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the main window under Xvfb (96 dpi) to docs/window.png, with a sample operator list.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/.ci/install-packages"
cmake --preset dev -S "$root" >/dev/null
cmake --build "$root/build/dev" -j2 --target qsomend-render-window >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'TRUE\r\nTRUE\r\n1\r\nQX9OP\r\nQX7OP\r\nQX2AB/P\r\n' >"$work/qsomend.ini"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" \
  "$root/build/dev/ui/qsomend-render-window" "$root/docs/window.png" "$work/qsomend.ini"
echo "wrote $root/docs/window.png"
