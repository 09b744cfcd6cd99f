#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the main window under Xvfb (96 dpi) to docs/window.png, with a sample operator list,
# and the review of a conversion of examples/sample.adi to docs/review.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/.ci/install-packages"
cmake --preset dev -S "$root" >/dev/null
cmake --build "$root/build/dev" -j2 --target qsomend-render-window >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'TRUE\r\nTRUE\r\n1\r\nQX9OP\r\nQX7OP\r\nQX2AB/P\r\n' >"$work/qsomend.ini"
mkdir "$work/logs"
cp "$root/examples/sample.adi" "$work/logs/sample.adi"
render() {
  local screen="$1"
  shift
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${screen}x24 -dpi 96" \
    "$root/build/dev/ui/qsomend-render-window" "$@"
}
render 800x600 "$root/docs/window.png" "$work/qsomend.ini"
echo "wrote $root/docs/window.png"
render 1024x768 --review "$root/docs/review.png" "$work/qsomend.ini" "$work/logs/sample.adi"
echo "wrote $root/docs/review.png"
