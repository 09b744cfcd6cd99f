#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion, called as bash calls it: COMP_WORDS and COMP_CWORD set, the words of
# "--output=FILE" split at the equals sign as bash splits them. It must offer every option
# that `qsomend --help` lists.
set -uo pipefail
completion=$1
qsomend=$2
help=$("$qsomend" --help) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir logs
touch 'my log.adi' other.adi logs/a.adi qsomend.ini -- -h.adi

# shellcheck source=/dev/null
source "$completion"
failed=0
if [[ $(complete -p qsomend) != 'complete -F _qsomend qsomend' ]]; then
  echo "FAIL: not registered for qsomend: $(complete -p qsomend 2>&1)"
  failed=1
fi

# Completes the last of the given words; prints the offers sorted, joined by "|".
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _qsomend
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd'|'
}

check() {
  local name=$1 want=$2
  shift 2
  local got
  got=$(offers "$@")
  if [[ $got != "$want" ]]; then
    echo "FAIL: $name: qsomend ${*:2}: want '$want', got '$got'"
    failed=1
  fi
}

all_files='-h.adi|logs|my log.adi|other.adi|qsomend.ini'
check 'first word' '--help|--version|-h.adi|convert|logs|my log.adi|other.adi|qsomend.ini' \
  qsomend ''
check 'first word, an option' '--help|--version' qsomend --
check 'the subcommand' 'convert' qsomend co
check 'a log to open in the window' 'other.adi' qsomend o
check 'options by prefix' '--no-default-operator|--no-operator-field|--no-settings' \
  qsomend convert --no-
check 'the dry run' '--default-operator|--dry-run' qsomend convert --d
check 'ADIF 3 modes' '--adif3-modes' qsomend convert --adif
check 'the report' '--report' qsomend convert --rep
check 'options after a source' '--quiet' qsomend convert log.adi --q
check 'every option after a dash' \
  '--|--adif3-modes|--default-operator|--dry-run|--help|--no-default-operator|--no-operator-field|--no-settings|--operators|--output|--quiet|--report|--settings|-h|-o|-q' \
  qsomend convert -
check 'sources are files' "$all_files" qsomend convert ''
check 'a name with a space is one word' 'my log.adi' qsomend convert my
check 'settings file' 'qsomend.ini' qsomend convert --settings q
check 'output' 'other.adi' qsomend convert -o o
check 'output after an equals sign' 'other.adi' qsomend convert --output = o
check 'report right after its equals sign' "$all_files" qsomend convert --report =
check 'inside a folder' 'logs/a.adi' qsomend convert --report logs/
check 'after --, a dash starts a file name' '-h.adi' qsomend convert x.adi -- -
check 'operator calls: nothing to offer' '' qsomend convert --operators ''
check 'default operator, after an equals sign: nothing to offer' '' \
  qsomend convert --default-operator = o
check 'options belong to convert only' '' qsomend --help ''

# Every option of the usage text: --version as the first word, the others after convert.
offered="|$(offers qsomend -)|$(offers qsomend convert -)|"
for option in $(grep -oE '(^|[ ,])--?[a-z][a-z0-9-]*' <<<"$help" | tr -d ' ,' | sort -u); do
  if [[ $offered != *"|$option|"* ]]; then
    echo "FAIL: $option is in qsomend --help but not offered"
    failed=1
  fi
done
exit $failed
