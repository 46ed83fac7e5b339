#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows edition waiting, under Wine in a private Xvfb: the program's processor
# time and wake-ups on the title and in a game left alone. These are Wine's figures:
# Wine turns the program's waits into waits of its own, and a real Windows may differ.
#   bench/windows_idle.sh BUILD_WINDOWS_DIR [SECONDS]
set -euo pipefail
exe=$(cd "${1:?usage: bench/windows_idle.sh BUILD_WINDOWS_DIR [SECONDS]}" && pwd)/quadron.exe
seconds=${2:-10}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] && [ -f "$exe" ] || { echo "no Windows edition or no Wine: $exe"; exit 0; }
work=$(mktemp -d)
xpid="" gpid=""
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
  WINEPREFIX=$work/prefix /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A prefix and a home of its own, and no menu entries made for the desktop.
mkdir -p "$work/home"
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
"$wine" wineboot -i >/dev/null 2>&1 || true
(cd "$work" && exec "$wine" "$exe") >/dev/null 2>&1 &
gpid=$!
wid=""
for _ in $(seq 400); do
  wid=$(xdotool search --name '^QUADRON$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.05
done
[ -n "$wid" ] || { echo "no window of the Windows edition appeared"; exit 1; }
# The process that runs quadron.exe: Wine's loader, started in place of the shell.
pid=$gpid
grep -q 'quadron\.exe' "/proc/$pid/cmdline" || { echo "process $pid is not the program"; exit 1; }

reading() {
  local stat ns=0 switches=0 task run rest
  stat=$(cat "/proc/$pid/stat"); stat=${stat##*) }
  for task in /proc/"$pid"/task/*; do
    read -r run rest <"$task/schedstat"
    ns=$((ns + run))
    switches=$((switches + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")))
  done
  echo "$ns $switches $(date +%s%N)"
}
measure() {
  local before after
  before=$(reading)
  sleep "$seconds"
  after=$(reading)
  echo "$1 $before $after" | awk '{ s = ($7 - $4) / 1e9;
    printf "%-26s %.4f %% of a core, %.2f wake-ups a second (Wine)\n", $1, 100 * ($5 - $2) / 1e9 / s, ($6 - $3) / s }' \
    | sed 's/_/ /g'
}
sleep 1
measure title_waiting
xdotool key --window "$wid" Return
sleep 0.5
xdotool type --window "$wid" --delay 50 ann
xdotool key --window "$wid" Return
sleep 1.6
measure game_left_alone
xdotool key --window "$wid" Escape
