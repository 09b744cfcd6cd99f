#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# README's command examples are what the program prints. They are its ```console blocks: a
# line that starts with "$ " is a command (one that ends in "\" goes on on the next line), and
# the lines below it, up to the next command or the block's end, are what it prints, standard
# output and error together. Each block runs in a folder of its own that holds a copy of
# examples/sample.adi, with a home of its own (so a first run finds no settings file) and no
# display; its commands run in turn, by bash, with qsomend and ./run being the built program.
# A CR in front of a line end is dropped, as a terminal shows the line.
# Arguments: README.md, examples/sample.adi, the built qsomend.
set -uo pipefail
readme=$1 sample=$2 qsomend=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")

work=$(mktemp -d "${TMPDIR:-/tmp}/qsomend-readme-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$qsomend" "$work/bin/qsomend"

# The examples: for each command, its block, README's line, the command and what it prints.
blocks=0 commands=() lines=() texts=() outputs=()
in_block=no indent='' continued=no number=0
while IFS= read -r line || [[ -n $line ]]; do
  ((++number))
  if [[ $in_block == no ]]; then
    if [[ $line =~ ^(\ *)\`\`\`console$ ]]; then
      in_block=yes indent=${BASH_REMATCH[1]}
      ((++blocks))
    fi
    continue
  fi
  line=${line#"$indent"}
  if [[ $continued == yes ]]; then
    texts[-1]+=$'\n'$line
  elif [[ $line == '```' ]]; then
    in_block=no
    continue
  elif [[ $line == '$ '* ]]; then
    commands+=("$blocks") lines+=("$number") texts+=("${line#'$ '}") outputs+=('')
  elif ((${#commands[@]} == 0)) || ((commands[-1] != blocks)); then
    echo "FAIL: $readme line $number: a console block must start with a command (\$ ...)"
    exit 1
  else
    outputs[-1]+=$line$'\n'
    continue
  fi
  [[ $line == *'\' ]] && continued=yes || continued=no
done <"$readme"
if ((${#commands[@]} == 0)); then
  echo "FAIL: $readme has no \`\`\`console block with a command: the examples are not marked"
  exit 1
fi

failed=0
for i in "${!commands[@]}"; do
  block=$work/block${commands[i]}
  if [[ ! -d $block ]]; then
    mkdir -p "$block/examples" "$work/home${commands[i]}"
    cp "$sample" "$block/examples/sample.adi"
    printf '#!/bin/sh\nexec qsomend "$@"\n' >"$block/run"
    chmod +x "$block/run"
  fi
  printf '%s' "${outputs[i]}" >"$work/expected"
  # Only what the program's output may depend on comes through: no display, no settings.
  (cd "$block" && env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/home${commands[i]}" LC_ALL=C \
    TERM=dumb ${ASAN_OPTIONS+"ASAN_OPTIONS=$ASAN_OPTIONS"} \
    ${LSAN_OPTIONS+"LSAN_OPTIONS=$LSAN_OPTIONS"} ${UBSAN_OPTIONS+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} \
    timeout 60 bash -c "${texts[i]}") </dev/null 2>&1 | sed 's/\r$//' >"$work/printed"
  if ! cmp -s "$work/expected" "$work/printed"; then
    echo "FAIL: $readme line ${lines[i]}: \$ ${texts[i]}"
    echo "  printed other than README shows (- README, + the program):"
    diff -u --label README --label printed "$work/expected" "$work/printed" | tail -n +3 |
      sed 's/\r/\\r/g'
    failed=1
  fi
done
echo "${#commands[@]} commands in $blocks console blocks of $readme"
exit $failed
