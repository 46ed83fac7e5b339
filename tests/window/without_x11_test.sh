#!/bin/sh
# SPDX-License-Identifier: MIT
# A program built without the window backend's X code needs no X library: none among the
# libraries it is linked with, no symbol of one it calls.
#   without_x11_test.sh PROGRAM
set -u
program=${1:?program}
needed=$(readelf -d "$program" | grep NEEDED) || { echo "FAIL: readelf cannot read $program"; exit 1; }
if echo "$needed" | grep -q 'libX11'; then
  echo "FAIL: $program is linked with libX11:"
  echo "$needed"
  exit 1
fi
calls=$(nm -D --undefined-only "$program" | grep -E ' X[A-Z][A-Za-z]+$')
[ -z "$calls" ] || { echo "FAIL: $program calls into X:"; echo "$calls"; exit 1; }
echo "ok: $program needs nothing of X"
