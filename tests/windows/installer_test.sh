#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installer under Wine, as a user without administrator rights runs it silently
# (/S /CurrentUser), on a system whose logger already opens .adi files and whose PATH holds a
# folder of the user's: it installs the programs, the Start menu entry, "Open with" for .adi and
# .adif (the logger stays their default program), the uninstaller among the installed programs
# and its folder on the PATH; a typed `qsomend` then converts a log. The uninstaller, run as the
# installed programs list says, removes all of it and keeps the user's settings, the log
# converted in the program's folder and what the logger and the PATH held before.
# installer_test.sh WINE_RUN PREFIX INSTALLER SAMPLE EXPECTED_OUTPUT
set -uo pipefail
wine_run=$1 prefix=$2 installer=$3 sample=$4 expected=$5
if [ ! -f "$installer" ]; then
  echo "skipped: no installer: make it first (cmake --build --preset windows --target package)"
  exit 77
fi

failed=0
fail() {
  echo "installer_test: $*" >&2
  failed=1
}
wine() { "$wine_run" "$prefix" "$@" 2>/dev/null | tr -d '\r'; }
# The value of a registry key's entry ("" for its default), or nothing when there is none.
value() {
  local key=$1 name=$2 found
  if [ -z "$name" ]; then
    found=$(wine reg query "$key" /ve) || return 0
  else
    found=$(wine reg query "$key" /v "$name") || return 0
  fi
  sed -n 's/^    [^ ].*    REG_[A-Z_]*    \{0,1\}//p' <<<"$found" | grep -vx '(value not set)'
}
has_key() { wine reg query "$1" >/dev/null; }
unix() { sed 's|^C:|'"$prefix"'/drive_c|; s|\\|/|g' <<<"$1"; }

user='HKCU\Software\Classes'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QSOMEND'
application="$user"'\Applications\qsomend.exe'

# What was there before: the user's logger opens .adi files, and the user's PATH holds a folder.
old_path=$(value 'HKCU\Environment' Path)
wine reg add "$user"'\.adi' /ve /d Logger.adi /f >/dev/null
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\Tools' /f >/dev/null
restore() {
  wine reg delete "$user"'\.adi' /f >/dev/null
  if [ -n "$old_path" ]; then
    wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$old_path" /f >/dev/null
  else
    wine reg delete 'HKCU\Environment' /v Path /f >/dev/null
  fi
}
trap restore EXIT

"$wine_run" "$prefix" "$installer" /S /CurrentUser || fail "the installer failed"
folder=$(value "$uninstall_key" InstallLocation)
[ -n "$folder" ] || { echo "installer_test: not listed among the installed programs" >&2; exit 1; }
dir=$(unix "$folder")
for file in qsomend.exe qsomend.com README.txt LICENSE.txt sample.adi uninstall.exe; do
  [ -f "$dir/$file" ] || fail "$file is not installed in $folder"
done
case $folder in
  *'\AppData\Local\Programs\QSOMEND') ;;
  *) fail "installed for the user in $folder, not in the user's programs folder" ;;
esac
menu="$prefix/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
[ -f "$menu/QSOMEND.lnk" ] || fail "no Start menu entry"

[ "$(value "$uninstall_key" DisplayName)" = QSOMEND ] || fail "listed without its name"
[ "$(value "$uninstall_key" DisplayVersion)" = "$(sed -n 's/.*-\([0-9.]*\)-setup.exe$/\1/p' <<<"$installer")" ] ||
  fail "listed without its version"
[ "$(value "$application" FriendlyAppName)" = QSOMEND ] || fail "not offered to open files"
[ "$(value "$application"'\shell\open\command' '')" = "\"$folder\\qsomend.exe\" \"%1\"" ] ||
  fail "Open with does not start the window with the file"
for type in .adi .adif; do
  wine reg query "$application"'\SupportedTypes' /v "$type" >/dev/null ||
    fail "$type is not among the types it opens"
  wine reg query "$user\\$type"'\OpenWithProgids' /v QSOMEND.ADIF >/dev/null ||
    fail "$type files do not offer it in Open with"
done
[ "$(value "$user"'\.adi' '')" = Logger.adi ] || fail "the logger is no longer the .adi default"
has_key "$user"'\.adif' && [ -n "$(value "$user"'\.adif' '')" ] && fail "it made itself the .adif default"
[ "$(value 'HKCU\Environment' Path)" = "C:\\Tools;$folder" ] || fail "the PATH is $(value 'HKCU\Environment' Path)"

# A typed `qsomend` is the console program on the PATH: it converts and its status comes back.
work=$(mktemp -d "${TMPDIR:-/tmp}/qsomend-installer-XXXXXX")
trap 'restore; rm -rf "$work"' EXIT
cp "$sample" "$work/log.adi"
said=$(wine cmd /c "qsomend convert --no-settings --operators QX7OP,QX9OP --default-operator QX7OP Z:${work//\//\\}\\log.adi && echo status 0")
grep -q 'status 0' <<<"$said" || fail "the installed qsomend did not convert: $said"
cmp -s "$expected" "$work/log_new.adi" || fail "the installed qsomend's conversion is not the expected one"

# The user's own files: the settings, and a log converted in the program's folder.
settings="$prefix/drive_c/users/$(id -un)/AppData/Roaming/qsomend/qsomend.ini"
mkdir -p "$(dirname "$settings")"
printf 'TRUE\r\nTRUE\r\n0\r\nQX7OP\r\n' >"$settings"
cp "$expected" "$dir/sample_new.adi"

# Uninstalled as the installed programs list says; it goes on in a copy of its own, so its end
# shows as its files gone.
quiet=$(value "$uninstall_key" QuietUninstallString)
program=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$quiet")
read -r -a arguments <<<"${quiet#\"$program\"}"
"$wine_run" "$prefix" "$program" "${arguments[@]}" || fail "the uninstaller ($quiet) failed"
for i in $(seq 100); do
  [ -f "$dir/uninstall.exe" ] || break
  sleep 0.2
done
for file in qsomend.exe qsomend.com README.txt LICENSE.txt sample.adi uninstall.exe; do
  [ ! -e "$dir/$file" ] || fail "the uninstaller left $file"
done
[ -f "$dir/sample_new.adi" ] || fail "the uninstaller removed the user's log"
[ -f "$settings" ] || fail "the uninstaller removed the user's settings"
rm -f "$settings" "$dir/sample_new.adi"
rmdir "$dir" 2>/dev/null
[ ! -e "$menu/QSOMEND.lnk" ] || fail "the Start menu entry stayed"
for key in "$uninstall_key" "$application" "$user"'\QSOMEND.ADIF' 'HKCU\Software\QSOMEND' \
           'HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\qsomend.exe' \
           "$user"'\.adi\OpenWithProgids' "$user"'\.adif'; do
  has_key "$key" && fail "the uninstaller left $key"
done
[ "$(value "$user"'\.adi' '')" = Logger.adi ] || fail "the uninstaller took the logger's .adi"
[ "$(value 'HKCU\Environment' Path)" = 'C:\Tools' ] ||
  fail "the PATH is $(value 'HKCU\Environment' Path) after the uninstall"
[ $failed -eq 0 ] && echo "installer_test: passed"
exit $failed
