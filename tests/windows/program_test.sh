#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# qsomend.exe and qsomend.com as Windows gets them: they need no DLL that Windows lacks (the C
# and C++ runtimes are linked in), they carry their icon, manifest and version, and each is the
# kind of program its name says: qsomend.exe a window program (no console window when
# double-clicked), qsomend.com a console program (the shell waits for it and gets its status).
# program_test.sh OBJDUMP WINDRES PROGRAM VERSION
set -eu
objdump=$1 windres=$2 program=$3 version=$4
failed=0
# The DLLs every Windows has.
system='^(kernel32|advapi32|msvcrt|user32|gdi32|comctl32|comdlg32|shell32|ole32|shlwapi|ws2_32)\.dll$'
for dll in $("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
  if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system"; then
    echo "needs $dll, which Windows does not have"
    failed=1
  fi
done
case $program in
  *.com) subsystem='Windows CUI' ;;
  *) subsystem='Windows GUI' ;;
esac
if ! "$objdump" -p "$program" | grep -Eq "^Subsystem[[:space:]].*\($subsystem\)"; then
  echo "$(basename "$program") is not a $subsystem program"
  failed=1
fi
resources=$("$windres" -i "$program" -O rc)
file_version=$(echo "$version" | awk -F. '{ printf "%d, %d, %d, 0", $1, $2, $3 }')
for wanted in "RT_ICON" "1 14 /\* RT_GROUP_ICON \*/" "1 24 /\* RT_MANIFEST \*/" \
              " FILEVERSION $file_version" "VALUE \"FileVersion\", \"$version.0\"" \
              "VALUE \"ProductName\", \"QSOMEND\"" \
              "VALUE \"OriginalFilename\", \"$(basename "$program")\""; do
  if ! echo "$resources" | grep -q "$wanted"; then
    echo "no $wanted among its resources"
    failed=1
  fi
done
exit $failed
