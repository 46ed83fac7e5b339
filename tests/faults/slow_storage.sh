#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Many runs in one directory end their games at the same moment on slow storage: each
# flush to disk (fsync) takes a while longer, so the queue for the table's lock lasts
# longer in all than any one run's patience, though no run holds the lock long. Every
# run waits its turn: the table holds the nine best results and no run says anything.
#   slow_storage.sh WRITER SHIM RUNS DELAY_MS [ROUNDS]
# WRITER: the result writer (result_writer); SHIM: the library that makes fsync slow
# (slow_fsync), preloaded into each run.
set -u
writer=${1:?writer}
shim=${2:?shim}
runs=${3:?runs}
delay=${4:?delay}
rounds=${5:-1}
source "$(dirname "$0")/result_table.sh" || exit 1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL (round $round): $*"; show_table "$work/run/rcrdlsta"; exit 1; }
# A program built with AddressSanitizer wants its own library first; this one only
# wraps two calls of the C library.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0

# waits_for PATH...: polls until every PATH exists (a minute at most).
waits_for() {
  local _ path
  for _ in $(seq 6000); do
    for path; do [ -e "$path" ] || { sleep 0.01; continue 2; }; done
    return 0
  done
  return 1
}

for round in $(seq "$rounds"); do
  rm -rf "$work/run" && mkdir "$work/run" && cd "$work/run" || exit 1
  # The default table, which a result of 0 points does not enter.
  touch "$work/go"
  "$writer" record first 0 "$work/ready-first" "$work/go" || fail "cannot write the default table"
  rm -f "$work/go" "$work/ready-first"
  pids=()
  for i in $(seq "$runs"); do
    name=$(printf 'r%02d' "$i")
    SLOW_FSYNC_MS=$delay LD_PRELOAD=$shim "$writer" record "$name" $((100 + i)) "$work/ready-$name" "$work/go" \
      2>"$work/said-$name" &
    pids+=($!)
  done
  ready=()
  for i in $(seq "$runs"); do ready+=("$work/$(printf 'ready-r%02d' "$i")"); done
  waits_for "${ready[@]}" || fail "not every run got ready"
  start=$(date +%s%N)
  touch "$work/go"
  failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
  pids=()
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  rm -f "$work/go" "$work"/ready-*
  # The best results are the last runs': r20's 120 first.
  best=$((runs > 9 ? 9 : runs))
  kept=0 missing=""
  for i in $(seq $((runs - best + 1)) "$runs"); do
    name=$(printf 'r%02d' "$i")
    if has_row rcrdlsta $((100 + i)) "$name"; then kept=$((kept + 1)); else missing="$missing $name"; fi
  done
  echo "round $round: $runs runs, fsync $delay ms longer, $took ms in all: $kept of the $best best results kept," \
    "$failed saves failed"
  [ "$failed" -eq 0 ] || fail "$failed runs could not save: $(cat "$work"/said-* | sort | uniq -c)"
  said=$(cat "$work"/said-*)
  [ -z "$said" ] && [ "$(stat -c %s rcrdlsta)" = 189 ] || fail "a run said: $said"
  [ -z "$missing" ] || fail "among the best, these results are not in the table:$missing"
done
echo "ok: $rounds rounds of $runs runs ending at once, each fsync $delay ms longer; the nine best always kept"
