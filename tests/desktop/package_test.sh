#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack builds it into a folder of its own, dpkg-deb unpacks it into
# another, and the program runs from there.
# Arguments: cpack, the build's CPackConfig.cmake, the version, the window module's path under
# the prefix (empty without the window), the built manual page, the completion's source.
set -uo pipefail
cpack=$1 config=$2 version=$3 module=$4 page=$5 completion=$6

if ! command -v dpkg-deb >/dev/null; then
  echo "skipped: dpkg-deb is not installed (Debian package dpkg)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

if ! "$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack -G DEB failed"
  exit 1
fi
debs=("$work"/out/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
  fail "cpack made ${#debs[@]} packages: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}
[[ $(basename "$deb") == qsomend_"$version"_*.deb ]] || fail "package named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == qsomend ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Section) == hamradio ]] || fail "Section: $(field Section)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
if command -v dpkg-shlibdeps >/dev/null; then
  depends=$(field Depends)
  [[ $depends == *libc6* && $depends == *libstdc++6* ]] || fail "Depends: $depends"
  if [[ -n $module && $depends != *libqt6widgets6* ]]; then
    fail "Depends without the window's Qt: $depends"
  fi
else
  echo "note: dpkg-shlibdeps is not installed (Debian package dpkg-dev): Depends not checked"
fi

root=$work/root
dpkg-deb -x "$deb" "$root" || {
  fail "dpkg-deb -x failed"
  exit 1
}
expected=(usr/bin/qsomend usr/share/bash-completion/completions/qsomend
  usr/share/man/man1/qsomend.1.gz usr/share/doc/qsomend/copyright
  usr/share/doc/qsomend/changelog.gz)
if [[ -n $module ]]; then
  expected+=("usr/$module" usr/share/applications/qsomend.desktop
    usr/share/icons/hicolor/scalable/apps/qsomend.svg usr/share/mime/packages/qsomend.xml
    usr/share/metainfo/io.github.qsomend.qsomend.metainfo.xml)
  for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x$size/apps/qsomend.png")
  done
fi
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
got=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[[ $got == "$want" ]] || fail "the package holds"$'\n'"$got"$'\n'"instead of"$'\n'"$want"

printed=$("$root/usr/bin/qsomend" --version 2>&1)
[[ $printed == "qsomend $version" ]] || fail "the unpacked qsomend --version printed '$printed'"
cmp -s "$page" <(gzip -dc "$root/usr/share/man/man1/qsomend.1.gz") ||
  fail "the packaged manual page differs"
[[ $(gzip -dc "$root/usr/share/doc/qsomend/changelog.gz" | head -1) == "qsomend ($version) "* ]] ||
  fail "the changelog does not start with this version"
[[ $(field Maintainer) == *' <'*'@'*'>' ]] || fail "Maintainer: $(field Maintainer)"
if [[ -n $(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'post(inst|rm)') ]]; then
  fail "maintainer scripts: the package has nothing for them to do"
fi
cmp -s "$completion" "$root/usr/share/bash-completion/completions/qsomend" ||
  fail "the packaged completion differs"
exit $failed
