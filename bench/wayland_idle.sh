#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window edition waiting on a Wayland compositor: a headless sway of its own (no X
# server), the program and sway run as an ordinary user as in the Wayland tests. The
# program's processor time (the scheduler's nanoseconds and the clock ticks, all its
# threads) and wake-ups (voluntary context switches) on the title, in a game left alone
# and on the result screen, the frames shown per gravity step, its threads and its
# peak memory, over whole sessions; the same figures as bench/run takes under X.
#   bench/wayland_idle.sh BUILD_DIR [SECONDS [SESSIONS]]
# BUILD_DIR has bench/quadron_measured and bench/wayland_keyboard (bench/run builds them).
set -uo pipefail
export LC_ALL=C
build=$(cd "${1:?usage: bench/wayland_idle.sh BUILD_DIR [SECONDS [SESSIONS]]}" && pwd)
seconds=${2:-15}
sessions=${3:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bench/quadron_measured
keyboard=$build/bench/wayland_keyboard
[ -x "$bin" ] && [ -x "$keyboard" ] || { echo "no program with the Wayland code in $build (QUADRON_WAYLAND)"; exit 0; }
command -v sway >/dev/null && command -v grim >/dev/null || { echo "no sway or grim (scripts/setup bench)"; exit 0; }

work=$(mktemp -d)
gpid="" programjob="" swayjob="" swaypid=""
fail() { echo "bench/wayland_idle.sh: $*" >&2; exit 1; }
skip() { echo "no Wayland figures: $*"; exit 0; }
source "$root/tests/support/other_users.sh" || exit 1
source "$root/tests/support/x_server.sh" || exit 1
source "$root/tests/support/wayland_server.sh" || exit 1
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
  [ -n "${KEYBOARD_PID:-}" ] && kill "$KEYBOARD_PID" 2>/dev/null
  stop_sway
  rm -rf "$work"
}
trap cleanup EXIT
prepare_player "$bin" "$keyboard"

# The program's processor time so far: clock ticks, scheduler nanoseconds, voluntary
# context switches, and the realtime.
reading() {
  local stat ns=0 switches=0 task run rest
  stat=$(cat "/proc/$gpid/stat")
  stat=${stat##*) }
  set -- $stat
  local ticks=$((${12} + ${13}))
  for task in /proc/"$gpid"/task/*; do
    read -r run rest <"$task/schedstat"
    ns=$((ns + run))
    switches=$((switches + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")))
  done
  echo "$ticks $ns $switches $(date +%s%N)"
}

# Idle over $seconds, appended to $work/idle.$1: CPU % by the scheduler and by the clock
# ticks, and wake-ups a second.
measure() {
  local before after
  before=$(reading)
  sleep "$seconds"
  after=$(reading)
  echo "$before $after $(getconf CLK_TCK)" | awk '{ s = ($8 - $4) / 1e9;
    printf "%.4f %.2f %.2f\n", 100 * ($6 - $2) / 1e9 / s, 100 * ($5 - $1) / $9 / s, ($7 - $3) / s }' >>"$work/idle.$1"
}

# The result screen's band at the picture's top left, blue or the player's yellow.
shows_results() {
  shot || return 1
  local colour
  colour=$(convert "$work/shot.png" -format "%[hex:p{0,20}]" info: | cut -c1-6)
  [ "$colour" = 0000AA ] || [ "$colour" = FFFF55 ]
}

for session in $(seq "$sessions"); do
  echo "-- Wayland session $session: title, game left alone, result screen (${seconds} s each)" >&2
  rm -f "$work/player/rcrdlsta"
  start_sway
  start_keyboard
  (cd "$work/player" && as_player env QUADRON_MEASURE_OUT="$work/player/report" "$work/bin/quadron_measured") \
    2>"$work/stderr" &
  programjob=$!
  for _ in $(seq 400); do gpid=$(pgrep -P "$programjob" | head -n 1); [ -n "$gpid" ] && break; sleep 0.05; done
  [ -n "$gpid" ] || fail "the program did not start: $(cat "$work/stderr")"
  await_window
  sleep 1
  measure title
  awk '/^Threads:/ {print $2}' "/proc/$gpid/status" >>"$work/threads"
  # The graphics libraries SDL loads for every Wayland window, resident now.
  awk '/^[0-9a-f]+-/ {lib = ($6 ~ /(dri\/|libLLVM|libEGL|libGL|libgbm|libglapi)/)} lib && /^Rss:/ {kb += $2}
    END {print kb}' "/proc/$gpid/smaps" >>"$work/graphics"
  keys key Return
  sleep 0.3
  keys type ann key Return
  sleep 1.6
  from=$(date +%s%N)
  measure game
  to=$(date +%s%N)
  echo "$from $to" >>"$work/game.spans"
  ended=""
  for _ in $(seq 80); do
    keys key space
    sleep 0.25
    shows_results && { ended=yes; break; }
  done
  [ -n "$ended" ] || fail "the game did not end"
  sleep 1.5
  measure results
  keys key Escape
  for _ in $(seq 100); do kill -0 "$programjob" 2>/dev/null || break; sleep 0.05; done
  wait "$programjob" || fail "the program ended with code $?: $(cat "$work/stderr")"
  gpid=""
  # Frames of the game left alone, in bursts (less than 100 ms apart: one gravity step).
  awk -v from="$from" -v to="$to" '/^present / && $2 >= from && $2 <= to {
      if (n == 0 || $2 - last > 100e6) steps++; n++; last = $2 }
    END {printf "%.2f\n", n / (steps ? steps : 1)}' "$work/player/report" >>"$work/frames"
  awk '/^vmhwm_kb / {printf "%.1f\n", $2 / 1024}' "$work/player/report" >>"$work/memory"
  kill "$KEYBOARD_PID" 2>/dev/null
  stop_sway
done

# min .. max of column $2 of file $1, with format $3.
spread() {
  awk -v column="$2" -v format="$3" 'NR == 1 || $column < min {min = $column} NR == 1 || $column > max {max = $column}
    END {lo = sprintf(format, min); hi = sprintf(format, max); print (lo == hi ? lo : lo " .. " hi)}' "$1"
}
echo "Sessions: $sessions, $seconds s each measurement."
for phase in title results game; do
  case $phase in
    title) label="title waiting for a key" ;;
    results) label="result screen waiting for a key" ;;
    game) label="game left alone (delay 60)" ;;
  esac
  echo "CPU, $label: $(spread "$work/idle.$phase" 1 '%.4f') % (scheduler ns), $(spread "$work/idle.$phase" 2 '%.2f') % (clock ticks); wake-ups a second: $(spread "$work/idle.$phase" 3 '%.2f')"
done
echo "Frames shown per gravity step: $(spread "$work/frames" 1 '%.2f')"
echo "Threads of the program: $(spread "$work/threads" 1 '%d')"
echo "Peak resident memory, a session: $(spread "$work/memory" 1 '%.1f') MiB, of which SDL's graphics libraries $(spread "$work/graphics" 1 '%d') kB resident on the title"
