#!/usr/bin/env bash
# A full disk while results are written: the old table survives and the game goes on.
# Needs a small tmpfs of its own, so root and a mount that is allowed; otherwise the
# case is skipped (exit 77) and the injected write failures of the unit tests stand in.
#   full_disk.sh RUNNER      (RUNNER: the headless runner, headless_snapshot)
set -u
runner=${1:?runner}
work=$(mktemp -d)
mnt="$work/disk"
mkdir "$mnt"
cleanup() { umount "$mnt" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=64k tmpfs "$mnt" 2>/dev/null; then
  echo "skipped: cannot mount a small tmpfs here"
  exit 77
fi
cd "$mnt" || exit 1
# The first run writes the default table; then the disk is filled up.
"$runner" "$work/first.png" 0.5 0:key:13 >/dev/null || { echo "FAIL: first run"; exit 1; }
[ "$(stat -c %s rcrdlsta)" = 189 ] || { echo "FAIL: no default table"; exit 1; }
cp rcrdlsta "$work/before"
dd if=/dev/zero of=filler bs=1k 2>/dev/null
# Two games with hard drops, each trying to write its result.
out=$("$runner" "$work/second.png" 6 0:key:13 0:text:ann 0:key:13 1.2:key:32 1.3:key:120 \
  2.6:key:32 2.7:key:32 2.8:key:120 4.0:key:32) || { echo "FAIL: the run broke off"; exit 1; }
[ "$out" = stopped ] || { echo "FAIL: the run ended early: $out"; exit 1; }
cmp -s rcrdlsta "$work/before" || { echo "FAIL: the old table did not survive"; exit 1; }
others=$(find . -mindepth 1 ! -name rcrdlsta ! -name filler | wc -l)
[ "$others" -eq 0 ] || { echo "FAIL: $others temporary files left"; exit 1; }
echo "ok: the full disk left the old table whole and the game went on"
