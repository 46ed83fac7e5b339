#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows record file on a full disk, under Wine: a table already on the disk is
# rewritten, as that needs no new space; a new table cannot be made and leaves nothing
# behind (the WindowsFullDisk tests of the Windows unit tests). Needs a small tmpfs of
# its own, so root and a mount that is allowed; otherwise the case is skipped (exit 77).
#   full_disk.sh WINE TESTS      (TESTS: the Windows unit tests, quadron_tests.exe)
set -u
wine=${1:?wine}
tests=${2:?tests}
work=$(mktemp -d)
disk="$work/disk"
mkdir "$disk"
cleanup() {
  { umount "$disk" 2>/dev/null || umount -l "$disk" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
  echo "skipped: cannot mount a small tmpfs here"
  exit 77
fi
# Wine's drive Z: is the root of this system's files.
out=$(QUADRON_FULL_DISK="Z:${disk//\//\\}" "$wine" "$tests" --gtest_filter='WindowsFullDisk.*' 2>&1)
status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || exit 1
case $out in
  *"[  SKIPPED ]"*|*"0 tests"*) echo "FAIL: the tests did not run on the full disk"; exit 1 ;;
esac
