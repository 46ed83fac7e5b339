#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The table cannot be opened for a moment (EIO, injected into one openat of rcrdlsta by
# strace): only a missing file is a new table, so nothing is written over it, and what
# other runs entered stays.
#   open_failures.sh RUNNER CASE      (RUNNER: the headless runner, headless_snapshot)
#
#   first-screen   the first result screen's open fails: the screen says that the table
#                  could not be read, and the games' saves rank against the table on disk
#   save           the first game's save cannot open the table, which another run has
#                  written since this one read it: that save fails and says so, and the
#                  next game's save keeps the other run's result and enters both games'
#
# Without strace, or where it may not trace (no ptrace), the case is skipped (exit 77).
set -u
runner=${1:?runner}
case=${2:?case}
source "$(dirname "$0")/result_table.sh" || exit 1
work=$(mktemp -d)
spid=""
cleanup() {
  [ -n "$spid" ] && kill "$spid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($case): $*"; show_table "$work/rcrdlsta"; exit 1; }
command -v strace >/dev/null || { echo "skipped: no strace"; exit 77; }
strace -o /dev/null true 2>/dev/null || { echo "skipped: strace may not trace here"; exit 77; }
cd "$work" || exit 1

# A table of others' results, bo's the best.
"$runner" /dev/null 3 0:key:13 0:text:bo 0:key:13 1.2:key:32 1.3:key:120 >/dev/null || fail "the first run"
has_result rcrdlsta bo || fail "no table to start from"

# Two games of ann's, each recorded when it ends, under strace with its injection $1
# (and its trace in $work/trace), in the background.
# What strace says itself goes to $work/strace-said, the run's own standard error to
# $work/stderr. A program built with AddressSanitizer looks for leaks at its end, which
# cannot be done under a tracer.
play_traced() {
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  strace -f -o "$work/trace" -P rcrdlsta -e trace=openat -e inject=openat:"$1" \
    sh -c 'exec "$@" 2>"$0"' "$work/stderr" \
    "$runner" /dev/null 6 0:key:13 0:text:ann 0:key:13 1.2:key:32 1.3:key:120 \
    2.6:key:32 2.7:key:32 2.8:key:120 4.0:key:32 >"$work/stdout" 2>"$work/strace-said" &
  spid=$!
}
finish() {
  wait "$spid" || fail "the traced run ended with status $?"
  spid=""
  [ "$(cat "$work/stdout")" = stopped ] || fail "the run ended early: $(cat "$work/stdout")"
}
told() {
  [ "$(cat "$work/stderr")" = "QUADRON: the result table rcrdlsta could not be $1" ] ||
    fail "the run said \"$(cat "$work/stderr")\", not that the table could not be $1"
}

case $case in
  first-screen)
    play_traced error=EIO:when=1
    finish
    told "read: Input/output error"
    has_result rcrdlsta bo || fail "bo's result was written over"
    has_result rcrdlsta ann || fail "ann's result was not saved"
    ;;
  save)
    # The first game's save waits a while at its open, then fails; meanwhile another run
    # enters cy's result, once this run has read the table (its first open is done).
    play_traced error=EIO:delay_enter=3000000:when=2
    for _ in $(seq 1000); do
      grep -q 'openat(.*rcrdlsta.*= [0-9]' "$work/trace" 2>/dev/null && break
      sleep 0.01
    done
    grep -q 'openat(.*rcrdlsta.*= [0-9]' "$work/trace" || fail "the run never opened the table"
    "$runner" /dev/null 3 0:key:13 0:text:cy 0:key:13 1.2:key:32 1.3:key:32 1.4:key:120 >/dev/null ||
      fail "the other run"
    has_result rcrdlsta cy || fail "the other run's result did not land"
    finish
    told "saved: Input/output error"
    for name in bo cy ann; do has_result rcrdlsta "$name" || fail "$name's result is not in the table"; done
    ;;
  *)
    echo "unknown case: $case"
    exit 2
    ;;
esac
[ "$(stat -c %s rcrdlsta)" = 189 ] || fail "the table is not 189 bytes"
echo "ok ($case): nothing was written over the table, and every result is in it"
