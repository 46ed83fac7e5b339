#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's icon, with the real program under a private X server: the pictures the
# window hands the window manager (_NET_WM_ICON, a list) are, pixel for pixel, those the
# icon painter drew at 16, 24, 32, 48, 64 and 128 px, whatever the density the window is
# shown at.
#   window_icon_test.sh CASE
# CASE: scale-1 | scale-2 (an 800 x 600 screen, the window at 1x; 1920 x 1200, the
#       window at 2x)
# QUADRON_BIN names the program, QUADRON_ICON_DIR the directory of the painted icons.
set -u
case_name=${1:?case}
bin=${QUADRON_BIN:?}
icons=${QUADRON_ICON_DIR:?}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xpid="" gpid="" wid=""

# The program ends while its display is still there, within 5 s or killed; then the server.
cleanup() {
  if [ -n "$gpid" ]; then
    kill "$gpid" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$gpid" 2>/dev/null
    wait "$gpid" 2>/dev/null
  fi
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($case_name): $*"; [ -s "$work/stderr" ] && echo "stderr: $(cat "$work/stderr")"; exit 1; }
skip() { echo "SKIP ($case_name): $*"; exit 77; }
for tool in Xvfb xdotool xprop python3; do command -v "$tool" >/dev/null 2>&1 || skip "no $tool"; done

source "$here/../support/x_server.sh" || exit 1

case "$case_name" in
  scale-1) screen=800x600 ;;
  scale-2) screen=1920x1200 ;;
  *) fail "no such case" ;;
esac
sizes="16 24 32 48 64 128"

# The property as numbers: width, height, then a pixel each as 0xAARRGGBB.
icon_property() {
  xprop -id "$wid" -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON >"$work/icon.txt" 2>/dev/null &&
    grep -q '^_NET_WM_ICON=[0-9]' "$work/icon.txt"
}

start_x "$screen"
(cd "$work" && exec "$bin") 2>"$work/stderr" &
gpid=$!
await_window
# shellcheck disable=SC2086 # the sizes, a word each
offers_all() { icon_property && python3 "$here/icon_test.py" window-icon "$icons" $sizes <"$work/icon.txt" >/dev/null; }
# (SDL sets one picture as the window appears; the list replaces it.)
eventually offers_all
icon_property || fail "the window has no _NET_WM_ICON: $(cat "$work/icon.txt")"
# shellcheck disable=SC2086
python3 "$here/icon_test.py" window-icon "$icons" $sizes <"$work/icon.txt" ||
  fail "the window's icons are not those of $sizes px"
echo "PASS ($case_name): the window offers its icon at $sizes px"
