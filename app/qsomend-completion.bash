# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for qsomend, installed as share/bash-completion/completions/qsomend.

_qsomend_files() {
  # Names with spaces stay one word; folders get their slash, so one can go down into them.
  compopt -o filenames 2>/dev/null || true
  mapfile -t COMPREPLY < <(compgen -f -- "$1")
}

_qsomend() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # bash splits --output=FILE at the equals sign: "--output" "=" "FILE".
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  COMPREPLY=()

  if ((COMP_CWORD == 1)); then
    # The command, or a log to open in the window.
    mapfile -t COMPREPLY < <(compgen -W 'convert --help --version' -- "$cur")
    if [[ $cur != -* ]]; then
      compopt -o filenames 2>/dev/null || true
      mapfile -t -O ${#COMPREPLY[@]} COMPREPLY < <(compgen -f -- "$cur")
    fi
    return
  fi
  [[ ${COMP_WORDS[1]} == convert ]] || return

  local i
  for ((i = 2; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      _qsomend_files "$cur"
      return
    fi
  done

  case $prev in
    --settings | -o | --output | --report)
      _qsomend_files "$cur"
      return
      ;;
    --operators | --default-operator)
      return # a call sign: nothing to offer
      ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--operators --default-operator --no-operator-field
      --no-default-operator --settings --no-settings -o --output --report --dry-run
      --adif3-modes -q --quiet -h --help --' -- "$cur")
    return
  fi
  _qsomend_files "$cur"
}

complete -F _qsomend qsomend
