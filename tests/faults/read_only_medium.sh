#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A table on a read-only medium (a small tmpfs of its own, mounted read-only): it is
# read and shown, and each game is ranked against it in memory, so that the result
# screens show what they would on a medium that can be written; the file is never
# written, and the one line said gives the system's reason. Needs root and a mount that
# is allowed; otherwise the case is skipped (exit 77).
#   read_only_medium.sh RUNNER      (RUNNER: the headless runner, headless_snapshot)
set -u
runner=${1:?runner}
source "$(dirname "$0")/result_table.sh" || exit 1
work=$(mktemp -d)
mnt="$work/medium"
mkdir "$mnt" "$work/writable"
cleanup() {
  cd / && { umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=64k tmpfs "$mnt" 2>/dev/null; then
  echo "skipped: cannot mount a small tmpfs here"
  exit 77
fi
fail() { echo "FAIL: $*"; show_table "$mnt/rcrdlsta"; exit 1; }
# A table with zed's result, on the medium and, as a copy, where it can be written.
(cd "$mnt" && "$runner" "$work/first.png" 3 0:key:13 0:text:zed 0:key:13 1.2:key:32 1.3:key:120 >/dev/null) ||
  fail "the first run"
has_result "$mnt/rcrdlsta" zed || fail "no table with zed's result"
cp "$mnt/rcrdlsta" "$work/writable/rcrdlsta"
cp "$mnt/rcrdlsta" "$work/table.before"
mount -o remount,ro "$mnt" || fail "cannot make the medium read-only"
# Two games of ann's; the run stops on the third result screen, whose picture is taken.
play() {
  (cd "$1" && "$runner" "$work/$2.png" 4.5 0:key:13 0:text:ann 0:key:13 1.2:key:32 1.3:key:120 \
    2.6:key:32 2.7:key:32 2.8:key:120) 2>"$work/$2.stderr"
}
[ "$(play "$mnt" read-only)" = stopped ] || fail "the run on the read-only medium ended early"
[ "$(play "$work/writable" writable)" = stopped ] || fail "the run where the table can be written ended early"
cmp -s "$mnt/rcrdlsta" "$work/table.before" || fail "the table on the read-only medium changed"
said=$(cat "$work/read-only.stderr")
[ "$said" = "QUADRON: the result table rcrdlsta could not be saved: Read-only file system" ] ||
  fail "the run said \"$said\""
has_result "$work/writable/rcrdlsta" ann && has_result "$work/writable/rcrdlsta" zed ||
  fail "the writable table does not hold both results"
cmp -s "$work/read-only.png" "$work/writable.png" ||
  fail "the result screen on the read-only medium is not the one of a table that can be written"
echo "ok: the read-only table was shown and ranked against, never written, and the system's reason told"
