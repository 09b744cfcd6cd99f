#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the checkout names its licence in an SPDX line at its top (after a
# #! line), and the licence text is there.
# Argument: the source tree.
set -uo pipefail
tree=$1

if ! command -v git >/dev/null || ! git -C "$tree" rev-parse --git-dir >/dev/null 2>&1; then
  echo "skipped: not a git checkout (the list of source files comes from git)"
  exit 77
fi
failed=0
[[ $(head -c 200 "$tree/LICENSE") == *"GNU GENERAL PUBLIC LICENSE"*"Version 3"* ]] || {
  echo "FAIL: LICENSE does not hold the GPL version 3"
  failed=1
}
while IFS= read -r -d '' file; do
  # After a #! line or an XML declaration, else on the first line.
  lines=$(head -2 "$tree/$file")
  [[ $lines == '#!'* || $lines == '<?xml'* ]] || lines=$(head -1 "$tree/$file")
  if [[ $lines != *'SPDX-License-Identifier: GPL-3.0-or-later'* ]]; then
    echo "FAIL: $file has no SPDX line at its top"
    failed=1
  fi
# The changelog's template is data in a format without comments.
done < <(git -C "$tree" ls-files -z '*.cpp' '*.h' '*.js' '*.sh' '*.bash' '*.in' '*.desktop' \
  '*.xml' 'CMakeLists.txt' '*/CMakeLists.txt' test run .ci/install-packages .ci/run \
  bench/run-bench tests/fuzz/run-long ':!packaging/changelog.in')
exit $failed
