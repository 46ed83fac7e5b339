#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Kills a writer of result tables with SIGKILL at random moments, a few hundred
# times: the result file must always be the old table or the new one, whole.
#   kill_during_write.sh WRITER [TIMES]
set -u
writer=${1:?writer}
times=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/b" "$work/run"
(cd "$work/a" && "$writer" once A) || { echo "cannot write table A"; exit 1; }
(cd "$work/b" && "$writer" once B) || { echo "cannot write table B"; exit 1; }
cp "$work/a/rcrdlsta" "$work/run/rcrdlsta"
cd "$work/run" || exit 1
seen_a=0 seen_b=0
for i in $(seq "$times"); do
  "$writer" loop &
  pid=$!
  sleep "$(printf '0.%03d' $((RANDOM % 40 + 1)))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  size=$(stat -c %s rcrdlsta 2>/dev/null || echo missing)
  [ "$size" = 189 ] || { echo "FAIL after kill $i: the file is $size bytes"; exit 1; }
  if cmp -s rcrdlsta "$work/a/rcrdlsta"; then
    seen_a=$((seen_a + 1))
  elif cmp -s rcrdlsta "$work/b/rcrdlsta"; then
    seen_b=$((seen_b + 1))
  else
    echo "FAIL after kill $i: the file is neither table"; od -A d -t x1 rcrdlsta | head; exit 1
  fi
done
# The table is rewritten where it is, so no kill leaves any other file behind.
leftovers=$(find . -mindepth 1 ! -name rcrdlsta | wc -l)
[ "$leftovers" -eq 0 ] || { echo "FAIL: $leftovers files left beside the table"; ls -la; exit 1; }
echo "ok: $times kills, old or new table every time (A $seen_a, B $seen_b)"
