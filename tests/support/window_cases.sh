# SPDX-License-Identifier: MIT
# The cases the Linux window (tests/window/window_test.sh) and the Windows edition's
# window under Wine (tests/windows/window_test.sh) share, each under a private X server,
# and the helpers both are written with. Sourced after x_server.sh; the driver defines
# first:
#   work, fail    its scratch directory, and how a case fails (skip too, where needed)
#   snapshot      the headless snapshot tool, whose pictures the window is compared with
#   run_dir       the folder the program starts in, where it keeps its table rcrdlsta
#   exit_wait     the seconds the program may take to end
#   launch [ARGUMENT...]  starts the program in the background as `gpid`
#   close_by HOW  ends the program in a way of the edition's own; fails for a way it
#                 does not know (the window's close request, `window`, is shared)
# and may define prepare_close HOW, run before the program starts in a close case.
# shared_case CASE runs the case; it returns 1 for a case that is not a shared one.

# ---- Pictures ----

# Saves the window's picture as $work/shot.png.
shot() {
  import -window "$wid" "png:$work/shot.png" 2>/dev/null
}

# Pixels of colour $2 (#RRGGBB) in the rectangle $3 = WxH+X+Y of image $1.
count_colour() {
  convert "$1" -crop "$3" +repage -fill black +opaque "$2" -fill white -opaque "$2" \
    -colorspace gray -format "%[fx:round(mean*w*h)]" info:
}
# The same of the window now.
colour_now() { shot && count_colour "$work/shot.png" "$1" "$2"; }

# The colour of pixel ($2, $3) of image $1, as #RRGGBB.
pixel() {
  convert "$1" -format "%[hex:p{$2,$3}]" info: | sed 's/^/#/' | cut -c1-7
}

# Whether image $1 equals image $2 pixel for pixel.
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }

# The screens, told apart by what is on them: the title as the headless backend draws
# it, the result table's blue band, the empty well's 45 grey tiles.
shows_title() { shot && same_picture "$work/shot.png" "$work/title.png"; }
shows_table() { [ "$(colour_now "#0000AA" 640x371+0+15)" -gt 10000 ]; }
shows_well() { [ "$(colour_now "#AAAAAA" 284x480+168+0)" -eq 25920 ]; }
# The white pixels of the score band, and whether they are no longer $1.
score_ink() { colour_now "#FFFFFF" 180x29+460+419; }
score_changed_from() { [ "$(score_ink)" != "$1" ]; }

# The falling piece inside the well's walls, as W H X Y of the box around it: what is
# neither black nor the walls' grey (the first piece, before anything lies in the well).
piece_box() {
  shot || return 1
  convert "$work/shot.png" -crop 196x440+212+0 +repage -fill black -opaque "#AAAAAA" \
    -format "%@" info: 2>/dev/null | tr 'x+' '  '
}
# The piece's box as W H X once two looks in a row agree on it (a look might fall
# between two strips of a frame), in `box`.
settled_piece_box() {
  local first
  first=$(piece_box) && [ -n "$first" ] && box=$(piece_box) && [ "${box% *}" = "${first% *}" ] && box=${box% *}
}
# Whether the piece's box is W H X as given (its Y is the falling's).
piece_box_is() {
  local box
  box=$(piece_box) && [ -n "$box" ] && [ "${box% *}" = "$*" ]
}

# The lit chevrons of the speed gauge, 0 to 15.
lit_chevrons() {
  shot || return 1
  local i lit=0 colour
  for i in $(seq 1 15); do
    colour=$(pixel "$work/shot.png" 80 $((200 + 15 * i + 10)))
    [ "$colour" = "#000000" ] || lit=$((lit + 1))
  done
  echo "$lit"
}
lit_chevrons_are() { [ "$(lit_chevrons)" = "$1" ]; }

# The band of the status area with the player's name in the game: the window's is the
# headless backend's with the name $1.
check_name_in_game() {
  "$snapshot" "$work/name.png" 3 0.1:key:13 "0.2:text:$1" 0.3:key:13 >/dev/null || fail "headless snapshot failed"
  convert "$work/name.png" -crop 180x30+460+388 +repage "png:$work/name-band.png"
  shot && convert "$work/shot.png" -crop 180x30+460+388 +repage "png:$work/window-name-band.png"
  same_picture "$work/window-name-band.png" "$work/name-band.png" || fail "the name in the game is not $1"
}

# Whether the picture in the window, $2 x $3 in all, is image $1 at a whole-number scale
# $4, centred on black (what is left over on the left and on the top rounded down).
shows_centred() {
  local width=$2 height=$3 scale=$4
  shot || return 1
  [ "$(identify -format %wx%h "$work/shot.png")" = "${width}x$height" ] || return 1
  [ -s "$work/centred-${width}x$height.png" ] ||
    convert -size "${width}x$height" xc:black \( "$1" -scale "$((scale * 100))%" \) \
      -geometry "+$(((width - 640 * scale) / 2))+$(((height - 480 * scale) / 2))" -composite \
      "png:$work/centred-${width}x$height.png"
  same_picture "$work/shot.png" "$work/centred-${width}x$height.png"
}

# Whether the whole screen shows the title centred on black, in full screen at 800 x 600.
fills_screen_with_title() {
  import -window root "png:$work/full.png" 2>/dev/null || return 1
  [ "$(convert "$work/full.png" -crop 640x480+80+60 +repage png:- | compare -metric AE - "$work/title.png" null: 2>&1)" = "0" ] &&
    [ $(($(count_colour "$work/full.png" "#000000" 800x600+0+0) - $(count_colour "$work/full.png" "#000000" 640x480+80+60))) \
      -eq $((800 * 600 - 640 * 480)) ]
}

# The next table shows row 1 highlighted: a yellow band across from y 15 to 65, and
# row 2 below it on blue.
first_row_highlighted() {
  shot || return 1
  [ "$(count_colour "$work/shot.png" "#FFFF55" 1x51+0+15)" = 51 ] &&
    [ "$(count_colour "$work/shot.png" "#FFFF55" 1x51+639+15)" = 51 ] &&
    [ "$(count_colour "$work/shot.png" "#0000AA" 1x29+0+66)" = 29 ]
}

# ---- The window ----

keys() { xdotool key --window "$wid" "$@" 2>/dev/null; }
type_text() { xdotool type --window "$wid" --delay 50 "$1" 2>/dev/null; }

# The window's place and size on the screen, as X Y W H.
geometry() {
  xwininfo -id "$wid" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x, y, w, h}'
}
geometry_is() { [ "$(geometry)" = "$*" ]; }

# Asks the window to close as a window manager's close button does.
close_window() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../window/close_window.py" "$wid" ||
    fail "could not ask the window to close"
}

# ---- The program ----

# The headless backend's title, to compare the window with.
title_picture() {
  [ -s "$work/title.png" ] || "$snapshot" "$work/title.png" 0.5 >/dev/null || fail "headless snapshot failed"
}

# Starts the program (launch's arguments as given) and waits for its window to show the
# title as the headless backend draws it.
start_game() {
  title_picture
  launch "$@"
  await_window
  eventually shows_title || fail "the window does not show the title"
}

start_name_entry() {
  keys Return
  eventually shows_table || fail "no result table after the title"
}

# From the title through the name entry ($1, ann unless given) into the first game, and
# its well (the table stands for about a second first).
start_first_game() {
  start_name_entry
  type_text "${1:-ann}"
  keys Return
  eventually shows_well || fail "no well after the name"
}

# A hard drop in the game that is running, seen in the score.
hard_drop() {
  local before
  before=$(score_ink)
  keys space
  eventually score_changed_from "$before" || fail "the hard drop scored nothing"
}

# ---- The result file ----

# The result file in the folder $1 ($run_dir unless given).
result_file() { echo "${1:-$run_dir}/rcrdlsta"; }
# Its bytes as hex, from offset $1, $2 bytes.
file_bytes() {
  od -A n -t x1 -j "$1" -N "$2" "$(result_file "${3:-}")" 2>/dev/null | tr -d ' \n'
}
# Whether its first bytes are the hex $1.
file_starts_with() { [ "$(file_bytes 0 $((${#1} / 2)) "${2:-}")" = "$1" ]; }

# The result file of folder $1 after a game of ann's just ended: 189 bytes, nine
# records of 21, ann's first with today's date.
check_anns_record() {
  local folder=${1:-$run_dir}
  eventually file_starts_with 03616e6e "$folder" || fail "the first record is not ann's: $(file_bytes 0 21 "$folder")"
  [ "$(stat -c %s "$(result_file "$folder")")" = "189" ] || fail "the result file is not 189 bytes"
  local year today
  year=$(printf '%04x' "$(date +%Y)")
  today="${year:2:2}${year:0:2}$(printf '%02x00%02x00' "$(date +%-m)" "$(date +%-d)")"
  [ "$(file_bytes 11 6 "$folder")" = "$today" ] || fail "date $(file_bytes 11 6 "$folder"), not today $today"
}

# ---- The cases ----

shared_case() {
  case "$1" in
    title)
      # The title as the headless backend draws it, at 640 x 480: yellow only in the
      # title and the prompt.
      start_x
      start_game
      [ "$(identify -format %wx%h "$work/shot.png")" = "640x480" ] ||
        fail "the window is $(identify -format %wx%h "$work/shot.png"), not 640x480"
      local title prompt all
      title=$(count_colour "$work/shot.png" "#FFFF55" 640x390+0+50)
      prompt=$(count_colour "$work/shot.png" "#FFFF55" 180x40+460+440)
      all=$(count_colour "$work/shot.png" "#FFFF55" 640x480+0+0)
      [ "$title" -gt 5000 ] || fail "only $title yellow pixels in the title"
      [ "$prompt" -gt 300 ] || fail "only $prompt yellow pixels in the prompt"
      [ "$all" -eq $((title + prompt)) ] || fail "yellow outside the title and the prompt"
      keys Escape
      expect_exit "$exit_wait" 0
      ;;
    results)
      # The default table on the first screen; a name, a hard drop and x: the game in the
      # result file of the folder the program was started in, and highlighted on the
      # table that follows.
      start_x
      start_game
      start_name_entry
      [ "$(stat -c %s "$(result_file)" 2>/dev/null)" = "189" ] || fail "no default result file on the first screen"
      [ "$(file_bytes 0 21)" = "08506c6179657220310000dc07010001000c000000" ] ||
        fail "the first default record is $(file_bytes 0 21)"
      type_text ann
      keys Return
      eventually shows_well || fail "no well after the name"
      hard_drop
      keys x
      check_anns_record
      eventually first_row_highlighted || fail "ann's row is not highlighted on the next table"
      keys Escape
      expect_exit "$exit_wait" 0
      ;;
    keys)
      # In the first game: - slows the pieces to the slowest (one chevron lit) and +
      # speeds them up again; Left and Right move the piece a column, Up turns it. A
      # square piece looks the same turned, so new games are started until one begins
      # with another.
      start_x
      start_game
      start_first_game
      local lit turned=""
      lit=$(lit_chevrons)
      [ "$lit" = 8 ] || fail "$lit chevrons lit at the start, not 8"
      keys $(for _ in $(seq 20); do echo minus; done)
      eventually lit_chevrons_are 1 || fail "after - 20 times, $(lit_chevrons) chevrons lit, not 1"
      keys plus
      eventually lit_chevrons_are 2 || fail "after +, $(lit_chevrons) chevrons lit, not 2"
      keys minus
      eventually lit_chevrons_are 1 || fail "after -, $(lit_chevrons) chevrons lit, not 1"
      for _ in $(seq 10); do
        eventually settled_piece_box || fail "no piece in the well"
        read -r w h x <<<"$box"
        keys Left
        eventually piece_box_is "$w $h $((x - 24))" || fail "Left: the piece is at $(piece_box), not $w $h $((x - 24))"
        keys Right Right
        eventually piece_box_is "$w $h $((x + 24))" || fail "Right: the piece is at $(piece_box), not $w $h $((x + 24))"
        if [ "$w" != "$h" ]; then
          keys Up
          turned_box() { read -r tw th _ <<<"$(piece_box)" && [ "$tw $th" = "$h $w" ]; }
          eventually turned_box || fail "Up: the piece is $(piece_box), not $h x $w"
          turned=yes
          break
        fi
        keys x
        eventually shows_table || fail "no result table after x"
        keys space
        eventually shows_well || fail "no well for the next game"
      done
      [ -n "$turned" ] || fail "only square pieces came"
      keys Escape
      eventually shows_table || fail "no result table after the game"
      keys Escape
      expect_exit "$exit_wait" 0
      ;;
    alt-keys)
      # Alt with a letter is a key without a character: it restarts the name entry, and
      # in a game it does nothing; nor do Alt alone and F10 (which leave the Windows
      # edition's window out of its menu): a key after them, with something to show,
      # shows the game going on, and the table is not written until x ends it.
      start_x
      start_game
      start_name_entry
      type_text an
      keys alt+a
      type_text bo
      keys Return
      eventually shows_well || fail "no well after the name"
      check_name_in_game bo
      eventually settled_piece_box || fail "no piece in the well"
      read -r w h x <<<"$box"
      keys alt+x alt+l alt+minus alt+e alt+q Alt_L F10 Left
      eventually piece_box_is "$w $h $((x - 24))" || fail "after Alt keys and Left, the piece is at $(piece_box), not moved left"
      shows_well || fail "an Alt key ended the game"
      file_starts_with 08506c61 || fail "Alt+X ended the game: $(file_bytes 0 21)"
      hard_drop
      keys x
      eventually file_starts_with 02626f || fail "the game was not recorded under bo: $(file_bytes 0 21)"
      eventually shows_table || fail "no result table after x"
      keys Escape
      expect_exit "$exit_wait" 0
      ;;
    scaled-2 | scaled-3)
      # On a display large enough, the window opens at the largest whole-number scale
      # that fits, every game pixel a square of scale x scale window pixels.
      local scale=${1#scaled-}
      if [ "$scale" = 2 ]; then start_x 1920x1200; else start_x 2000x1500; fi
      title_picture
      launch
      await_window
      eventually shows_centred "$work/title.png" $((640 * scale)) $((480 * scale)) "$scale" ||
        fail "the window is $(identify -format %wx%h "$work/shot.png"), not the title at $scale times"
      keys Escape
      expect_exit "$exit_wait" 0
      ;;
    resize)
      # Sized by hand, the window shows the picture at the largest whole-number scale
      # that fits, centred on black.
      start_x 2000x1500
      title_picture
      launch
      await_window
      eventually shows_centred "$work/title.png" 1920 1440 3 || fail "the window does not open at 3 times"
      local width height scale
      while read -r width height scale; do
        xdotool windowsize "$wid" "$width" "$height" 2>/dev/null
        eventually shows_centred "$work/title.png" "$width" "$height" "$scale" ||
          fail "sized $width x $height, the window is $(identify -format %wx%h "$work/shot.png") and not the title at $scale times centred"
      done <<EOF
1500 1000 2
1279 959 1
700 500 1
641 481 1
1281 961 2
1920 1440 3
EOF
      keys Escape
      expect_exit "$exit_wait" 0
      ;;
    full-screen-no-wm | full-screen-wm)
      # Alt+Enter fills the display with the picture centred on black at its
      # whole-number scale, and Alt+Enter again brings the window back as it was, twice
      # over: with a window manager to ask, and without one, where the window covers
      # the display by itself.
      start_x
      [ "$1" = full-screen-wm ] && start_window_manager
      start_game
      if [ -n "${wmpid:-}" ]; then
        # Full screen is asked of the window manager once it has taken the window on.
        framed() { xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }
        eventually framed || fail "the window manager did not take the window on"
      fi
      local windowed round
      windowed=$(geometry)
      for round in 1 2; do
        keys alt+Return
        eventually geometry_is 0 0 800 600 || fail "full screen ($round): the window is $(geometry)"
        eventually shows_centred "$work/title.png" 800 600 1 || fail "full screen ($round) does not show the title centred on black"
        fills_screen_with_title || fail "full screen ($round): the screen does not show the title centred on black"
        keys alt+Return
        eventually geometry_is "$windowed" || fail "back from full screen ($round): the window is $(geometry), not $windowed"
        eventually shows_title || fail "back from full screen ($round), the window does not show the title"
      done
      keys Escape
      expect_exit "$exit_wait" 0
      ;;
    close-*)
      # close-HOW-PHASE: the program closed in that way on that screen ends as Esc ends
      # it, with 0; a game in progress, or one just ended, is in the result file.
      local how=${1#close-} phase=${1##*-}
      how=${how%-*}
      case "$phase" in
        title | name | game | results) ;;
        *) fail "unknown phase $phase" ;;
      esac
      if declare -F prepare_close >/dev/null; then prepare_close "$how"; fi
      start_x
      start_game
      case "$phase" in
        name) start_name_entry; type_text an ;;
        game) start_first_game; hard_drop ;;
        results)
          start_first_game
          hard_drop
          keys x
          eventually shows_table || fail "no result table after the game"
          ;;
      esac
      if [ "$how" = window ]; then close_window; else close_by "$how"; fi
      expect_exit "$exit_wait" 0
      if [ "$phase" = game ] || [ "$phase" = results ]; then
        check_anns_record
      fi
      ;;
    *)
      return 1
      ;;
  esac
}
