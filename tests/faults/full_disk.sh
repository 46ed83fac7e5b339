#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A full disk while results are written to a table already on it: rewriting the table
# needs no new space, so the new results land, nothing else is left on the disk and
# the game goes on. Needs a small tmpfs of its own, so root and a mount that is allowed;
# otherwise the case is skipped (exit 77) and the injected write failures of the unit
# tests stand in.
#   full_disk.sh RUNNER      (RUNNER: the headless runner, headless_snapshot)
set -u
runner=${1:?runner}
source "$(dirname "$0")/result_table.sh" || exit 1
work=$(mktemp -d)
mnt="$work/disk"
mkdir "$mnt"
# Out of the disk first: a mount that is the working directory cannot be unmounted.
cleanup() {
  cd / && { umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=64k tmpfs "$mnt" 2>/dev/null; then
  echo "skipped: cannot mount a small tmpfs here"
  exit 77
fi
cd "$mnt" || exit 1
fail() { echo "FAIL: $*"; show_table rcrdlsta; exit 1; }
# The first run writes the default table; then the disk is filled up.
"$runner" "$work/first.png" 0.5 0:key:13 >/dev/null || fail "first run"
[ "$(stat -c %s rcrdlsta)" = 189 ] || fail "no default table"
dd if=/dev/zero of=filler bs=1k 2>/dev/null
# Not a single new block is left.
if dd if=/dev/zero of=probe bs=1 count=1 2>/dev/null; then fail "the disk is not full"; fi
rm -f probe
# Two games with hard drops, each writing its result.
out=$("$runner" "$work/second.png" 6 0:key:13 0:text:ann 0:key:13 1.2:key:32 1.3:key:120 \
  2.6:key:32 2.7:key:32 2.8:key:120 4.0:key:32) || fail "the run broke off"
[ "$out" = stopped ] || fail "the run ended early: $out"
[ "$(stat -c %s rcrdlsta)" = 189 ] || fail "the table is not 189 bytes"
has_result rcrdlsta ann || fail "ann's result is not in the table"
for i in 1 2 3 4 5 6 7 8; do
  has_row rcrdlsta 0 "Player $i" || fail "the default entry of Player $i is gone"
done
others=$(find . -mindepth 1 ! -name rcrdlsta ! -name filler | wc -l)
[ "$others" -eq 0 ] || fail "$others temporary files left"
echo "ok: on the full disk the new result landed in the table and the game went on"
