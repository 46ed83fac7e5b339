#!/bin/sh
# SPDX-License-Identifier: MIT
# Every source file of ours says its licence in an SPDX line near its top.
#   licence_test.sh SOURCE_DIR
# Skipped (77) outside a git checkout, which alone knows which files are ours.
set -u
cd "${1:?source dir}" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "skipped: not a git checkout"; exit 77; }
missing=$(git ls-files -- '*.cpp' '*.h' '*.sh' '*.py' '*.js' '*.css' '*.html' '*.cmake' '*.in' \
    '*CMakeLists.txt' Makefile scripts/setup packaging/build-deb debian/rules debian/tests/play bench/run \
    tests/fuzz/run .ci/run |
  grep -v -e '\.txt\.in$' |
  while read -r file; do
    head -n 3 "$file" | grep -q 'SPDX-License-Identifier:' || echo "$file"
  done)
[ -z "$missing" ] || { echo "FAIL: no SPDX-License-Identifier line near the top of:"; echo "$missing"; exit 1; }
echo "ok: every source file names its licence"
