#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows edition waiting, under Wine in a private Xvfb: the program's processor
# time and wake-ups on the title and in a game left alone, three times: without XInput
# (the program has no controllers), with Wine's XInput and no controller connected (as
# most players have it), and with a controller connected (the tests' stand-in XInput,
# BUILD_WINDOWS_DIR/tests/xinput1_4.dll, put in the prefix's system folder), which the
# program reads every few milliseconds. These are Wine's figures: Wine turns the
# program's waits into waits of its own, and a real Windows may differ.
#   bench/windows_idle.sh BUILD_WINDOWS_DIR [SECONDS]
set -euo pipefail
build=$(cd "${1:?usage: bench/windows_idle.sh BUILD_WINDOWS_DIR [SECONDS]}" && pwd)
exe=$build/quadron.exe
stand_in=$build/tests/xinput1_4.dll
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
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all
overrides=winemenubuilder.exe=d
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
WINEDLLOVERRIDES=$overrides "$wine" wineboot -i >/dev/null 2>&1 || true

reading() {
  local ns=0 switches=0 task run rest
  for task in /proc/"$gpid"/task/*; do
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
    printf "%-48s %.4f %% of a core, %.2f wake-ups a second (Wine)\n", $1, 100 * ($5 - $2) / 1e9 / s, ($6 - $3) / s }' \
    | sed 's/_/ /g'
}

# Runs the program with the DLL overrides $2 and measures it, each figure named by $1.
run() {
  (cd "$work" && WINEDLLOVERRIDES="$overrides;$2" exec "$wine" "$exe") >/dev/null 2>&1 &
  gpid=$!
  local wid=""
  for _ in $(seq 400); do
    wid=$(xdotool search --name '^QUADRON$' 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    sleep 0.05
  done
  [ -n "$wid" ] || { echo "no window of the Windows edition appeared"; exit 1; }
  # The process that runs quadron.exe: Wine's loader, started in place of the shell.
  grep -q 'quadron\.exe' "/proc/$gpid/cmdline" || { echo "process $gpid is not the program"; exit 1; }
  sleep 1
  measure "title_waiting,_$1"
  xdotool key --window "$wid" Return
  sleep 0.5
  xdotool type --window "$wid" --delay 50 ann
  xdotool key --window "$wid" Return
  sleep 1.6
  measure "game_left_alone,_$1"
  xdotool key --window "$wid" Escape
  sleep 0.5
  xdotool key --window "$wid" Escape
  for _ in $(seq 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  kill "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  gpid=""
  rm -f "$work/rcrdlsta"
}

run no_XInput "xinput1_4,xinput9_1_0="
run "Wine's_XInput,_no_controller" ""
if [ -f "$stand_in" ]; then
  system=$WINEPREFIX/drive_c/windows/system32
  rm -f "$system/xinput1_4.dll" && cp "$stand_in" "$system/xinput1_4.dll"
  export QUADRON_XINPUT_CONNECTED=1
  run a_controller_connected "xinput1_4=n"
else
  echo "no stand-in XInput in $build/tests: no figures with a controller connected"
fi
