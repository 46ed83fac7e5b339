#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the result-file fuzzer from a copy of the committed corpus, so that the corpus
# itself stays as it is.
#
#   tests/fuzz/fuzz.sh FUZZER BUILD_DIR short|long [SECONDS]
#
# short: a fixed number of inputs, some seconds; long: SECONDS of fuzzing (600 unless
# given). Fails on any crash or sanitizer report; the log is BUILD_DIR/fuzz.log, the
# crashing input is kept in BUILD_DIR/fuzz-artifacts.
set -eu

usage() {
  echo "usage: $0 FUZZER BUILD_DIR short|long [SECONDS]" >&2
  exit 2
}
[ $# -ge 3 ] || usage
case $3 in
  short) limit=-runs=1000 ;;
  long) limit=-max_total_time=${4:-600} ;;
  *) usage ;;
esac
# Absolute paths throughout: the fuzz target changes the current directory while it runs.
fuzzer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
build=$(cd "$2" && pwd)
corpus=$(cd "$(dirname "$0")" && pwd)/corpus

work=$(mktemp -d "${TMPDIR:-/tmp}/quadron-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
cp "$corpus"/* "$work/"
mkdir -p "$build/fuzz-artifacts"

# UndefinedBehaviorSanitizer reports would otherwise only be printed.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "fuzzing the result file ($3)"
status=0
"$fuzzer" -seed=1 "$limit" -max_len=256 -print_final_stats=0 \
  -artifact_prefix="$build/fuzz-artifacts/" "$work" >"$build/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q -e 'ERROR: ' -e 'runtime error:' "$build/fuzz.log"; then
  grep -v -e '^#' -e '^INFO:' "$build/fuzz.log" | head -n 60 >&2
  echo "result-file fuzzer failed (log: $build/fuzz.log)" >&2
  exit 1
fi
grep -e '^Done' "$build/fuzz.log" | tail -n 1
