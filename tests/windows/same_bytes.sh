#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Converts the test logs with the Linux qsomend and with qsomend.com under Wine, in the same
# ways, and checks that both give the same bytes: the converted logs, the summaries and
# messages, the exit statuses, and a log through standard input and output.
# same_bytes.sh LINUX_QSOMEND WINDOWS_QSOMEND WINE_RUN [GENERATOR]
# (WINE_RUN: the command that runs a Windows program; GENERATOR: qsomend-loggen, for a
# generated log of 20 MB too.)
set -euo pipefail
linux=$(realpath "$1") windows=$(realpath "$2") wine_run=$3 generator=${4:-}
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/logs"
cp "$here"/examples/sample.adi "$here"/tests/data/report/log.adi "$here"/tests/reader/corpus/*.adi \
  "$work/logs/"
# The fuzzers' seeds: damaged and hostile logs, refusals included.
for seed in "$here"/tests/fuzz/corpus/record_pipeline/*; do
  cp "$seed" "$work/logs/seed-$(basename "$seed").adi"
done
if [ -n "$generator" ] && [ -x "$generator" ]; then
  "$generator" --size 20M --seed 7 --output "$work/logs/generated.adi"
fi
logs=()
for log in "$work"/logs/*.adi; do logs+=("$(basename "$log")"); done

ways=("--operators QX7OP,QX9OP --default-operator QX7OP" "--no-operator-field --adif3-modes")
failed=0
for way in "${ways[@]}"; do
  for system in linux windows; do
    rm -rf "$work/$system" && cp -r "$work/logs" "$work/$system"
    cd "$work/$system"
    if [ $system = linux ]; then run=("$linux"); else run=($wine_run "$windows"); fi
    # shellcheck disable=SC2086
    set +e
    "${run[@]}" convert --no-settings $way "${logs[@]}" >../$system.out 2>../$system.err
    echo $? >../$system.status
    "${run[@]}" convert --no-settings $way - <sample.adi >../$system.stream 2>>../$system.err
    echo $? >>../$system.status
    set -e
    cd "$work"
  done
  for part in out err status stream; do
    cmp -s "$work/linux.$part" "$work/windows.$part" || {
      echo "same_bytes: $way: the $part differs"
      diff <(od -c "$work/linux.$part") <(od -c "$work/windows.$part") | head -20
      failed=1
    }
  done
  if ! diff -r "$work/linux" "$work/windows" >/dev/null; then
    echo "same_bytes: $way: the converted logs differ:"
    diff -rq "$work/linux" "$work/windows" | head -20
    failed=1
  fi
  echo "same_bytes: $way: $(ls "$work/linux" | grep -c _new) logs converted, $(grep -c . "$work/linux.err") messages, statuses $(tr '\n' ' ' <"$work/linux.status")"
done
[ $failed -eq 0 ] && echo "same_bytes: qsomend.com gave the Linux bytes on ${#logs[@]} logs"
exit $failed
