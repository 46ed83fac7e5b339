#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A file-size limit (RLIMIT_FSIZE, as ulimit -f or prlimit --fsize set it) below the
# table's size: every save fails whole, the table stays byte for byte as it was, the
# failure is told once, and the run goes on; the limit's signal, SIGXFSZ, does not end
# the program. A limit of 0, and one that would let the first bytes of a table through.
#   file_limits.sh RUNNER      (RUNNER: the headless runner, headless_snapshot)
set -u
runner=${1:?runner}
source "$(dirname "$0")/result_table.sh" || exit 1
command -v prlimit >/dev/null || { echo "skipped: no prlimit"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL (a limit of $limit bytes): $*"; show_table "$work/rcrdlsta"; exit 1; }
cd "$work" || exit 1
limit=none
# A table of the default entries and zed's result.
out=$("$runner" /dev/null 3 0:key:13 0:text:zed 0:key:13 1.2:key:32 1.3:key:120) || fail "the first run"
has_result rcrdlsta zed || fail "no table with zed's result to start from"
cp rcrdlsta table.before
for limit in 0 100; do
  # Two games, each recorded when it ends. What the run writes goes through a pipe, and
  # its picture nowhere, where the limit does not hold: a file could not grow either.
  out=$(prlimit --fsize="$limit" -- "$runner" /dev/null 6 0:key:13 0:text:ann 0:key:13 1.2:key:32 1.3:key:120 \
    2.6:key:32 2.7:key:32 2.8:key:120 4.0:key:32 2>&1)
  code=$?
  [ "$code" -eq 0 ] || fail "the run ended with status $code$( [ "$code" -gt 128 ] && echo ", signal $((code - 128))")"
  cmp -s rcrdlsta table.before || fail "the table changed: $(cmp rcrdlsta table.before)"
  expected=$(printf '%s\n%s' "QUADRON: the result table rcrdlsta could not be saved: File too large" stopped)
  [ "$out" = "$expected" ] || fail "the run said \"$out\""
  [ "$(ls -A | sort | tr '\n' ' ')" = "rcrdlsta table.before " ] || fail "beside the table: $(ls -A)"
done
echo "ok: under file-size limits of 0 and 100 bytes every save failed whole, was told once, and the run went on"
