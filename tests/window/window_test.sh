#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program in a real window, each case under a private X server.
#   window_test.sh CASE
# CASE: title | no-display | fresh-well | results | x-errors | alt-keys | keys | resize |
#       full-screen-wm | full-screen-no-wm | scaled-2 | scaled-3 | close-HOW-PHASE |
#       display-lost | display-lost-closing | streams-STREAMS | lock-queue
#   HOW: term | int | hup | window (SIGTERM, SIGINT, SIGHUP, or the window's close request)
#   PHASE: title | name | game | results
#   STREAMS: no-stderr | no-stdout-stderr | stderr-unread (closed, closed, or a pipe
#            whose reader has gone), with a save that fails
#   lock-queue: a save that waits for a lock that changes hands, the window answering
# The cases it shares with the Windows edition's window are tests/support/window_cases.sh's.
# QUADRON_BIN names the program, QUADRON_SNAPSHOT the headless snapshot tool.
set -u
set -m  # background jobs keep the default action for SIGINT, as under a terminal
case_name=${1:?case}
bin=${QUADRON_BIN:?}
snapshot=${QUADRON_SNAPSHOT:?}
work=$(mktemp -d)
run_dir=$work
exit_wait=10
xpid="" gpid="" wid=""

cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
  [ -n "${lockpid:-}" ] && kill "$lockpid" 2>/dev/null
  [ -n "${wmpid:-}" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($case_name): $*"; [ -s "$work/stderr" ] && echo "stderr: $(cat "$work/stderr")"; exit 1; }

source "$(dirname "$0")/../support/x_server.sh" || exit 1
source "$(dirname "$0")/../support/window_cases.sh" || exit 1

# Starts the program in $run_dir; $1 says what its standard streams are, the stderr
# file unless given.
launch() {
  case "${1:-}" in
    no-stderr) (cd "$run_dir" && exec "$bin" 2>&-) & ;;
    no-stdout-stderr) (cd "$run_dir" && exec "$bin" >&- 2>&-) & ;;
    stderr-unread) (cd "$run_dir" && exec "$bin" 2> >(exec true)) & ;;
    *) (cd "$run_dir" && exec "$bin") 2>"$work/stderr" & ;;
  esac
  gpid=$!
}

# The ways of closing the program of this edition's own: its signals.
close_by() {
  case "$1" in
    term) kill -TERM "$gpid" ;;
    int) kill -INT "$gpid" ;;
    hup) kill -HUP "$gpid" ;;
    *) fail "unknown way to close: $1" ;;
  esac
}

case "$case_name" in
  fresh-well)
    start_x
    start_game
    start_first_game
    import -window "$wid" "png:$work/well.png" || fail "no screenshot"
    grey=$(count_colour "$work/well.png" "#AAAAAA" 284x480+168+0)
    [ "$grey" -eq 25920 ] || fail "$grey grey pixels in the well, not 45 tiles of 576"
    for i in $(seq 1 15); do
      colour=$(pixel "$work/well.png" 80 $((200 + 15 * i + 10)))
      if [ "$i" -le 5 ]; then want="#FF55FF"; elif [ "$i" -le 8 ]; then want="#55FFFF"; else want="#000000"; fi
      [ "$colour" = "$want" ] || fail "chevron $i is $colour, not $want"
    done
    for band in 359 389 419; do
      lit=$(count_colour "$work/well.png" "#FFFFFF" 180x29+460+$band)
      [ "$lit" -gt 20 ] || fail "nothing written in the band from y $band"
    done
    keys Escape
    eventually shows_table || fail "no result table after the game"
    keys Escape
    expect_exit "$exit_wait" 0
    ;;
  display-lost | display-lost-closing)
    # The X server goes away during a game: the game is recorded, the loss told in one
    # line, and the program ends with 1. Also when it goes just as the program is told
    # to close, and the window is being destroyed while the connection breaks.
    start_x
    start_game
    start_first_game
    hard_drop
    [ "$case_name" = display-lost-closing ] && kill -TERM "$gpid"
    kill "$xpid"
    expect_exit "$exit_wait" 1
    xpid=""
    [ "$(file_bytes 0 4)" = "03616e6e" ] || fail "the game was not recorded: $(file_bytes 0 21)"
    lines=$(wc -l <"$work/stderr")
    [ "$lines" -eq 1 ] || fail "$lines lines on standard error"
    grep -q "QUADRON: the connection to the display .* was lost" "$work/stderr" || fail "the loss was not told"
    ;;
  streams-*)
    # Standard streams closed, or standard error a pipe nobody reads: a save that fails
    # (its lock kept by another program for longer than the two seconds waited) tells of
    # it there without harm, the game goes on, the next save lands, and Esc ends it.
    start_x
    start_game "${case_name#streams-}"
    start_name_entry
    flock --no-fork "$(result_file)" sleep 30 &
    lockpid=$!
    type_text ann
    keys Return
    eventually shows_well || fail "no well after the name"
    hard_drop
    keys x
    eventually shows_table || fail "no result table after the game whose save failed"
    file_starts_with 08506c61 || fail "the save did not fail: $(file_bytes 0 21)"
    kill "$lockpid"
    wait "$lockpid" 2>/dev/null
    keys space
    eventually shows_well || fail "no well for the second game"
    keys x
    eventually file_starts_with 03616e6e || fail "the next save did not land: $(file_bytes 0 21)"
    eventually shows_table || fail "no result table after the second game"
    keys Escape
    expect_exit "$exit_wait" 0
    ;;
  lock-queue)
    # Another program holds the table's lock far longer than two seconds, writing the
    # table as it goes, as runs that save one after another on slow storage do: the
    # save waits its turn, and meanwhile the window is drawn again when it is uncovered
    # and goes at its close button; once the lock is let go, the game is recorded.
    start_x
    start_game
    start_name_entry
    flock --no-fork "$(result_file)" sh -c 'while [ ! -e "$1" ]; do touch "$2"; sleep 0.2; done' \
      sh "$work/stop" "$(result_file)" &
    lockpid=$!
    type_text ann
    keys Return
    eventually shows_well || fail "no well after the name"
    hard_drop
    keys x
    # Uncovered: the window's pixels are gone until the program draws them again.
    xdotool windowunmap --sync "$wid" && xdotool windowmap --sync "$wid" || fail "could not unmap and map the window"
    eventually shows_well || fail "the window was not drawn again while the save waited"
    file_starts_with 08506c61 || fail "the save did not wait for the lock: $(file_bytes 0 21)"
    close_window
    window_gone() { ! xwininfo -id "$wid" >/dev/null 2>&1; }
    eventually window_gone || fail "the window did not close while the save waited"
    kill -0 "$gpid" 2>/dev/null || fail "the program ended before the lock was let go"
    file_starts_with 08506c61 || fail "the save did not wait for the lock: $(file_bytes 0 21)"
    touch "$work/stop"
    wait "$lockpid"
    expect_exit "$exit_wait" 0
    [ "$(file_bytes 0 4)" = "03616e6e" ] || fail "the game was not recorded: $(file_bytes 0 21)"
    ;;
  x-errors)
    start_x
    probe=${QUADRON_X_ERROR_PROBE:?}
    "$probe" vanished 2>"$work/stderr" || fail "an event sent to a vanished window ended the program with code $?"
    "$probe" other 2>"$work/stderr"
    code=$?
    [ "$code" -eq 1 ] || fail "another X error gave exit code $code, not the default handler's 1"
    grep -q "BadWindow" "$work/stderr" || fail "the default handler did not report the other error"
    ;;
  no-display)
    (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$bin") >"$work/stdout" 2>"$work/stderr" &
    gpid=$!
    expect_exit 5 1
    lines=$(wc -l <"$work/stderr")
    [ "$lines" -eq 1 ] || fail "$lines lines on standard error"
    grep -q "graphics not initialized" "$work/stderr" || fail "no message"
    ;;
  *)
    shared_case "$case_name" || fail "unknown case"
    ;;
esac
echo "ok ($case_name)"
