#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program in a real window, each case under a private X server.
#   window_test.sh CASE
# CASE: title | no-display | fresh-well | results | x-errors | alt-keys | full-screen-wm |
#       full-screen-no-wm | scaled-2 | scaled-3 | close-HOW-PHASE | display-lost |
#       display-lost-closing | streams-STREAMS | lock-queue
#   HOW: term | int | hup | window (SIGTERM, SIGINT, SIGHUP, or the window's close request)
#   PHASE: title | name | game | results
#   STREAMS: no-stderr | no-stdout-stderr | stderr-unread (closed, closed, or a pipe
#            whose reader has gone), with a save that fails
#   lock-queue: a save that waits for a lock that changes hands, the window answering
# QUADRON_BIN names the program, QUADRON_SNAPSHOT the headless snapshot tool.
set -u
set -m  # background jobs keep the default action for SIGINT, as under a terminal
case_name=${1:?case}
bin=${QUADRON_BIN:?}
snapshot=${QUADRON_SNAPSHOT:?}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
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

# Saves the window's picture as $work/shot.png.
shot() {
  import -window "$wid" "png:$work/shot.png" 2>/dev/null
}

# Pixels of colour $1 (#RRGGBB) in the rectangle $2 = WxH+X+Y of the window now.
colour_now() {
  shot && count_colour "$work/shot.png" "$1" "$2"
}

# The screens, told apart by what is on them: the title as the headless backend
# draws it, the result table's blue band, the empty well's 45 grey tiles.
shows_title() {
  shot && [ "$(compare -metric AE "$work/shot.png" "$work/title.png" null: 2>&1)" = "0" ]
}
shows_table() { [ "$(colour_now "#0000AA" 640x371+0+15)" -gt 10000 ]; }
shows_well() { [ "$(colour_now "#AAAAAA" 284x480+168+0)" -eq 25920 ]; }
# The white pixels of the score band, and whether they are no longer $1.
score_ink() { colour_now "#FFFFFF" 180x29+460+419; }
score_changed_from() { [ "$(score_ink)" != "$1" ]; }

# Whether the result file's first bytes are the hex $1.
file_starts_with() { [ "$(file_bytes 0 $((${#1} / 2)) 2>/dev/null)" = "$1" ]; }

# Starts the program; $1 says what its standard streams are, the stderr file unless given.
start_game() {
  [ -s "$work/title.png" ] || "$snapshot" "$work/title.png" 0.5 >/dev/null || fail "headless snapshot failed"
  case "${1:-}" in
    no-stderr) (cd "$work" && exec "$bin" 2>&-) & ;;
    no-stdout-stderr) (cd "$work" && exec "$bin" >&- 2>&-) & ;;
    stderr-unread) (cd "$work" && exec "$bin" 2> >(exec true)) & ;;
    *) (cd "$work" && exec "$bin") 2>"$work/stderr" & ;;
  esac
  gpid=$!
  await_window
  eventually shows_title || fail "the window does not show the title"
  windowed=$(geometry)
}

# Goes from the title to the name entry.
start_name_entry() {
  xdotool key --window "$wid" Return
  eventually shows_table || fail "no result table after the title"
}

# Goes from the title through the name entry into the first game, and waits for its
# well (the table stands for about a second first).
start_first_game() {
  start_name_entry
  xdotool type --window "$wid" --delay 50 ann
  xdotool key --window "$wid" Return
  eventually shows_well || fail "no well after the name"
}

# A hard drop in the game that is running, seen in the score.
hard_drop() {
  local before
  before=$(score_ink)
  xdotool key --window "$wid" space
  eventually score_changed_from "$before" || fail "the hard drop scored nothing"
}

# The window's place and size on the screen, as X Y W H.
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x, y, w, h}'
}

# Whether the window stands at X Y with size W H.
geometry_is() { [ "$(geometry)" = "$*" ]; }

# Whether the whole screen shows the title centred on black, in full screen at 800 x 600.
fills_screen_with_title() {
  import -window root "png:$work/full.png" 2>/dev/null || return 1
  [ "$(convert "$work/full.png" -crop 640x480+80+60 +repage png:- | compare -metric AE - "$work/title.png" null: 2>&1)" = "0" ] &&
    [ $(($(count_colour "$work/full.png" "#000000" 800x600+0+0) - $(count_colour "$work/full.png" "#000000" 640x480+80+60))) \
      -eq $((800 * 600 - 640 * 480)) ]
}

# The colour of pixel ($2, $3) of image $1, as #RRGGBB.
pixel() {
  convert "$1" -format "%[hex:p{$2,$3}]" info: | sed 's/^/#/' | cut -c1-7
}

# The bytes of the result file as hex, from offset $1, $2 bytes.
file_bytes() {
  od -A n -t x1 -j "$1" -N "$2" "$work/rcrdlsta" | tr -d ' \n'
}

# Pixels of colour $2 (#RRGGBB) in the rectangle $3 = WxH+X+Y of image $1.
count_colour() {
  convert "$1" -crop "$3" +repage -fill black +opaque "$2" -fill white -opaque "$2" \
    -colorspace gray -format "%[fx:round(mean*w*h)]" info:
}

case "$case_name" in
  title)
    start_x
    start_game  # which waits for the window to equal the headless title
    import -window "$wid" "png:$work/window.png" || fail "no screenshot"
    size=$(identify -format "%wx%h" "$work/window.png")
    [ "$size" = "640x480" ] || fail "window is $size"
    title=$(count_colour "$work/window.png" "#FFFF55" 640x390+0+50)
    prompt=$(count_colour "$work/window.png" "#FFFF55" 180x40+460+440)
    all=$(count_colour "$work/window.png" "#FFFF55" 640x480+0+0)
    [ "$title" -gt 5000 ] || fail "only $title yellow pixels in the title"
    [ "$prompt" -gt 300 ] || fail "only $prompt yellow pixels in the prompt"
    [ "$all" -eq $((title + prompt)) ] || fail "yellow outside the title and the prompt"
    xdotool key --window "$wid" Escape
    expect_exit 10 0
    ;;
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
    xdotool key --window "$wid" Escape
    eventually shows_table || fail "no result table after the game"
    xdotool key --window "$wid" Escape
    expect_exit 10 0
    ;;
  results)
    start_x
    start_game
    start_name_entry
    [ "$(stat -c %s "$work/rcrdlsta" 2>/dev/null)" = "189" ] || fail "no default result file on the first screen"
    first=$(file_bytes 0 21)
    [ "$first" = "08506c6179657220310000dc07010001000c000000" ] || fail "first default record is $first"
    xdotool type --window "$wid" --delay 50 ann
    xdotool key --window "$wid" Return
    eventually shows_well || fail "no well after the name"
    hard_drop
    xdotool key --window "$wid" x
    eventually file_starts_with 03616e6e || fail "the first record is not ann's: $(file_bytes 0 21)"
    [ "$(stat -c %s "$work/rcrdlsta")" = "189" ] || fail "result file is not 189 bytes"
    [ "$(file_bytes 0 4)" = "03616e6e" ] || fail "the first record is not ann's: $(file_bytes 0 21)"
    year=$(printf '%04x' "$(date +%Y)")
    today="${year:2:2}${year:0:2}$(printf '%02x00%02x00' "$(date +%-m)" "$(date +%-d)")"
    [ "$(file_bytes 11 6)" = "$today" ] || fail "date $(file_bytes 11 6), not today $today"
    xdotool key --window "$wid" Escape
    expect_exit 10 0
    ;;
  alt-keys)
    # Alt with a letter is a key without a character: it restarts the name entry and
    # does nothing in a game.
    start_x
    start_game
    start_name_entry
    xdotool type --window "$wid" --delay 50 an
    xdotool key --window "$wid" alt+a
    xdotool type --window "$wid" --delay 50 bo
    xdotool key --window "$wid" Return
    eventually shows_well || fail "no well after the name"
    hard_drop
    xdotool key --window "$wid" alt+x alt+l alt+minus
    sleep 0.5
    file_starts_with 08506c61 || fail "Alt+X ended the game: $(file_bytes 0 21)"
    xdotool key --window "$wid" x
    eventually file_starts_with 02626f || fail "the game was not recorded under bo: $(file_bytes 0 21)"
    xdotool key --window "$wid" Escape
    expect_exit 10 0
    ;;
  scaled-*)
    # On a display large enough, the window opens at the largest whole-number scale
    # that fits, every game pixel a square of scale × scale window pixels.
    scale=${case_name#scaled-}
    if [ "$scale" = 2 ]; then start_x 1920x1200; else start_x 2000x1500; fi
    "$snapshot" "$work/title.png" 0.5 >/dev/null || fail "headless snapshot failed"
    convert "$work/title.png" -scale "$((scale * 100))%" "$work/scaled.png"
    (cd "$work" && exec "$bin") 2>"$work/stderr" &
    gpid=$!
    await_window
    shows_scaled() { shot && [ "$(compare -metric AE "$work/shot.png" "$work/scaled.png" null: 2>&1)" = "0" ]; }
    eventually shows_scaled || fail "the window is $(identify -format %wx%h "$work/shot.png"), not the title at $scale times"
    xdotool key --window "$wid" Escape
    expect_exit 10 0
    ;;
  full-screen-*)
    # Alt+Enter fills the display with the picture centred at its whole-number scale,
    # and Alt+Enter again brings the window back as it was: with a window manager to
    # ask, and without one, where the window covers the display by itself.
    start_x
    if [ "$case_name" = full-screen-wm ]; then
      start_window_manager
    fi
    start_game
    if [ -n "${wmpid:-}" ]; then
      # Full screen is asked of the window manager once it has taken the window on.
      for _ in $(seq 400); do xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && break; sleep 0.05; done
      xprop -id "$wid" _NET_FRAME_EXTENTS | grep -q = || fail "the window manager did not take the window on"
      windowed=$(geometry)
    fi
    xdotool key --window "$wid" alt+Return
    eventually geometry_is 0 0 800 600 || fail "full screen: the window is $(geometry)"
    eventually fills_screen_with_title || fail "full screen does not show the title centred on black"
    xdotool key --window "$wid" alt+Return
    eventually geometry_is "$windowed" || fail "back from full screen: the window is $(geometry), not $windowed"
    eventually shows_title || fail "back from full screen, the window does not show the title"
    xdotool key --window "$wid" Escape
    expect_exit 10 0
    ;;
  close-*)
    how=$(echo "$case_name" | cut -d- -f2)
    phase=$(echo "$case_name" | cut -d- -f3)
    start_x
    start_game
    case "$phase" in
      title) ;;
      name) start_name_entry; xdotool type --window "$wid" an ;;
      game) start_first_game; hard_drop ;;
      results)
        start_first_game
        hard_drop
        xdotool key --window "$wid" x
        eventually shows_table || fail "no result table after the game"
        ;;
      *) fail "unknown phase $phase" ;;
    esac
    case "$how" in
      term) kill -TERM "$gpid" ;;
      int) kill -INT "$gpid" ;;
      hup) kill -HUP "$gpid" ;;
      window) /usr/bin/python3 "$here/close_window.py" "$wid" || fail "could not ask the window to close" ;;
      *) fail "unknown way to close: $how" ;;
    esac
    expect_exit 10 0
    if [ "$phase" = game ] || [ "$phase" = results ]; then
      [ "$(file_bytes 0 4)" = "03616e6e" ] || fail "the game was not recorded: $(file_bytes 0 21)"
    fi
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
    expect_exit 10 1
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
    flock --no-fork "$work/rcrdlsta" sleep 30 &
    lockpid=$!
    xdotool type --window "$wid" --delay 50 ann
    xdotool key --window "$wid" Return
    eventually shows_well || fail "no well after the name"
    hard_drop
    xdotool key --window "$wid" x
    eventually shows_table || fail "no result table after the game whose save failed"
    file_starts_with 08506c61 || fail "the save did not fail: $(file_bytes 0 21)"
    kill "$lockpid"
    wait "$lockpid" 2>/dev/null
    xdotool key --window "$wid" space
    eventually shows_well || fail "no well for the second game"
    xdotool key --window "$wid" x
    eventually file_starts_with 03616e6e || fail "the next save did not land: $(file_bytes 0 21)"
    eventually shows_table || fail "no result table after the second game"
    xdotool key --window "$wid" Escape
    expect_exit 10 0
    ;;
  lock-queue)
    # Another program holds the table's lock far longer than two seconds, writing the
    # table as it goes, as runs that save one after another on slow storage do: the
    # save waits its turn, and meanwhile the window is drawn again when it is uncovered
    # and goes at its close button; once the lock is let go, the game is recorded.
    start_x
    start_game
    start_name_entry
    flock --no-fork "$work/rcrdlsta" sh -c 'while [ ! -e "$1" ]; do touch "$2"; sleep 0.2; done' \
      sh "$work/stop" "$work/rcrdlsta" &
    lockpid=$!
    xdotool type --window "$wid" --delay 50 ann
    xdotool key --window "$wid" Return
    eventually shows_well || fail "no well after the name"
    hard_drop
    xdotool key --window "$wid" x
    # Uncovered: the window's pixels are gone until the program draws them again.
    xdotool windowunmap --sync "$wid" && xdotool windowmap --sync "$wid" || fail "could not unmap and map the window"
    eventually shows_well || fail "the window was not drawn again while the save waited"
    file_starts_with 08506c61 || fail "the save did not wait for the lock: $(file_bytes 0 21)"
    /usr/bin/python3 "$here/close_window.py" "$wid" || fail "could not ask the window to close"
    window_gone() { ! xwininfo -id "$wid" >/dev/null 2>&1; }
    eventually window_gone || fail "the window did not close while the save waited"
    kill -0 "$gpid" 2>/dev/null || fail "the program ended before the lock was let go"
    file_starts_with 08506c61 || fail "the save did not wait for the lock: $(file_bytes 0 21)"
    touch "$work/stop"
    wait "$lockpid"
    expect_exit 10 0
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
    fail "unknown case"
    ;;
esac
echo "ok ($case_name)"
