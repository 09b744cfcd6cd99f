#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's package checker has no error or warning for the package. An optimised build is
# also checked for the hardening flags; a Debug build cannot have the checked functions
# (glibc checks only optimised code), so those notes are left to the optimised builds.
# Arguments: cpack, the build's CPackConfig.cmake, the build type.
set -uo pipefail
cpack=$1 config=$2 build_type=$3

if ! command -v lintian >/dev/null; then
  echo "skipped: lintian is not installed (Debian package lintian)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack -G DEB failed"
  exit 1
fi
debs=("$work"/out/*.deb)
# Info tags too, so that the hardening ones show; --no-tag-display-limit: every one of them.
lintian --info --display-info --no-tag-display-limit "${debs[@]}" >"$work/lintian.log" 2>&1
cat "$work/lintian.log"
failed=0
if grep -E '^[EW]: ' "$work/lintian.log" >/dev/null; then
  echo "FAIL: lintian found errors or warnings"
  failed=1
fi
case $build_type in
  Release | RelWithDebInfo | MinSizeRel)
    if grep -E '^.: .*hardening-' "$work/lintian.log" >/dev/null; then
      echo "FAIL: a $build_type build without the hardening flags"
      failed=1
    fi
    ;;
esac
exit $failed
