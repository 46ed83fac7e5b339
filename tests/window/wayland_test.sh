#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program on a Wayland compositor: each case with a headless sway of its own
# (no X server, no Xwayland), run as an ordinary user as a desktop session is, the keys
# from a virtual keyboard with a standard keymap, pictures by grim, the window managed
# with swaymsg.
#   wayland_test.sh CASE
# CASE: title | game | alt-keys | full-screen | resized | scaled-2 | changed-rows |
#       close-window-PHASE | close-SIGNAL-game | compositor-lost |
#       compositor-lost-closing | no-display | displays-gone | driver-wayland
#   PHASE: title | name | game | results (the compositor's close request)
#   SIGNAL: term | int | hup
# QUADRON_BIN names the program, QUADRON_SNAPSHOT the headless snapshot tool,
# QUADRON_KEYBOARD the virtual keyboard (wayland_keyboard).
set -u
set -m  # background jobs keep the default action for SIGINT, as under a terminal
case_name=${1:?case}
bin=${QUADRON_BIN:?}
snapshot=${QUADRON_SNAPSHOT:?}
keyboard=${QUADRON_KEYBOARD:?}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
gpid="" swayjob="" swaypid="" xpid=""

fail() {
  echo "FAIL ($case_name): $*"
  [ -s "$work/stderr" ] && echo "stderr: $(cat "$work/stderr")"
  exit 1
}
skip() { echo "SKIP ($case_name): $*"; exit 77; }

source "$here/../support/other_users.sh" || exit 1
source "$here/../support/x_server.sh" || exit 1
source "$here/../support/wayland_server.sh" || exit 1
unset DISPLAY WAYLAND_DISPLAY  # only the displays a case starts

# QUADRON_TEST_KEEP=DIR: where a failing case leaves its pictures and logs.
cleanup() {
  local status=$?
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
  [ -n "${programjob:-}" ] && wait "$programjob" 2>/dev/null
  [ -n "${KEYBOARD_PID:-}" ] && kill "$KEYBOARD_PID" 2>/dev/null
  stop_sway
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  if [ -n "${QUADRON_TEST_KEEP:-}" ] && [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    mkdir -p "$QUADRON_TEST_KEEP" && cp -r "$work" "$QUADRON_TEST_KEEP/wayland.$case_name"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

for tool in grim swaymsg compare convert /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || skip "no $tool"
done
prepare_player "$bin" "$keyboard"
"$snapshot" "$work/title.png" 0.5 >/dev/null || fail "headless snapshot failed"

# Starts the program as the player in its directory, its standard error in
# $work/stderr, with the environment changed as env's arguments before it say
# (NAME=VALUE, -u NAME); the job is `programjob`.
start_program() {
  (cd "$work/player" && as_player env "$@" "$work/bin/$(basename "$bin")") 2>"$work/stderr" &
  programjob=$!
}

# Starts the program and waits for its window (sway knows it by the program's own
# process id, `gpid`).
start_window() {
  start_program "$@"
  for _ in $(seq 400); do
    gpid=$(pgrep -P "$programjob" 2>/dev/null | head -n 1)
    [ -n "$gpid" ] && break
    kill -0 "$programjob" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$gpid" ] || { wait "$programjob"; fail "the program ended with code $? before it started"; }
  await_window
}

# Starts the program and waits for its window to show the title.
start_game() {
  start_window "$@"
  eventually shows_title || fail "the window does not show the title"
}

# Waits up to $1 seconds for the program to end and checks its exit code is $2.
expect_program_exit() {
  for _ in $(seq $(($1 * 20))); do kill -0 "$programjob" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$programjob" 2>/dev/null && fail "still running after $1 s"
  wait "$programjob"
  local code=$?
  gpid=""
  [ "$code" -eq "$2" ] || fail "exit code $code, expected $2"
}

# Pixels of colour $2 (#RRGGBB) in the rectangle $3 = WxH+X+Y of image $1.
count_colour() {
  convert "$1" -crop "$3" +repage -fill black +opaque "$2" -fill white -opaque "$2" \
    -colorspace gray -format "%[fx:round(mean*w*h)]" info:
}
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }

# The screens, told apart as in the X tests: the title as the headless backend draws
# it, the result table's blue band, the empty well's 45 grey tiles.
shows_title() { shot && same_picture "$work/shot.png" "$work/title.png"; }
colour_now() { shot && count_colour "$work/shot.png" "$1" "$2"; }
shows_table() { [ "$(colour_now "#0000AA" 640x371+0+15)" -gt 10000 ]; }
shows_well() { [ "$(colour_now "#AAAAAA" 284x480+168+0)" -eq 25920 ]; }
score_ink() { colour_now "#FFFFFF" 180x29+460+419; }
score_changed_from() { [ "$(score_ink)" != "$1" ]; }
picture_changed_from() { shot && ! same_picture "$work/shot.png" "$1"; }

file_bytes() { od -A n -t x1 -j "$1" -N "$2" "$work/player/rcrdlsta" 2>/dev/null | tr -d ' \n'; }
file_starts_with() { [ "$(file_bytes 0 $((${#1} / 2)))" = "$1" ]; }

start_name_entry() {
  keys key Return
  eventually shows_table || fail "no result table after the title"
}
start_first_game() {
  start_name_entry
  keys type ann key Return
  eventually shows_well || fail "no well after the name"
}
hard_drop() {
  local before
  before=$(score_ink)
  keys key space
  eventually score_changed_from "$before" || fail "the hard drop scored nothing"
}

# Whether the output shows the title centred on black at scale $1 (output 800 x 600
# unless $2 and $3 give its size).
output_shows_title() {
  local scale=$1 width=${2:-800} height=${3:-600}
  local w=$((640 * scale)) h=$((480 * scale))
  local x=$(((width - w) / 2)) y=$(((height - h) / 2))
  shot_output || return 1
  convert "$work/title.png" -scale "$((scale * 100))%" "$work/scaled.png"
  convert "$work/full.png" -crop "${w}x$h+$x+$y" +repage "$work/middle.png" &&
    same_picture "$work/middle.png" "$work/scaled.png" &&
    [ $(($(count_colour "$work/full.png" "#000000" "${width}x$height+0+0") -
      $(count_colour "$work/full.png" "#000000" "${w}x$h+$x+$y"))) -eq $((width * height - w * h)) ]
}

# Whether the window is the rectangle X Y W H.
rect_is() { [ "$(window_field rect)" = "$*" ]; }
sway_window() { as_player swaymsg "[pid=$gpid] $*" >/dev/null; }

case "$case_name" in
  title)
    # The window of a Wayland program whose app id is the desktop entry's, showing
    # the title as the headless backend draws it.
    start_sway
    start_keyboard
    start_game
    [ "$(window_field shell)" = xdg_shell ] || fail "the window is no Wayland window: $(window_field shell)"
    [ "$(window_field app_id)" = quadron ] || fail "the app id is $(window_field app_id), not quadron"
    [ "$(window_field rect)" = "80 60 640 480" ] || fail "the window is $(window_field rect), not 640 x 480"
    keys key Escape
    expect_program_exit 10 0
    [ -s "$work/stderr" ] && fail "the program wrote on standard error"
    ;;
  game)
    # A whole game by keys: the name, the arrows, turning, a drop, the speed keys, Esc.
    start_sway
    start_keyboard
    start_game
    start_name_entry
    [ "$(stat -c %s "$work/player/rcrdlsta" 2>/dev/null)" = 189 ] || fail "no default result file on the first screen"
    keys type ann key Return
    eventually shows_well || fail "no well after the name"
    for key in Left Right Right Up Down; do
      shot && cp "$work/shot.png" "$work/before.png"
      keys key "$key"
      eventually picture_changed_from "$work/before.png" || fail "$key changed nothing"
    done
    keys type + type - type '>' type '<'
    hard_drop
    hard_drop
    keys key Escape
    eventually file_starts_with 03616e6e || fail "the game was not recorded under ann: $(file_bytes 0 21)"
    eventually shows_table || fail "no result table after the game"
    year=$(printf '%04x' "$(date +%Y)")
    today="${year:2:2}${year:0:2}$(printf '%02x00%02x00' "$(date +%-m)" "$(date +%-d)")"
    [ "$(file_bytes 11 6)" = "$today" ] || fail "date $(file_bytes 11 6), not today $today"
    [ "$(file_bytes 9 2)" != 0000 ] || fail "the score of two hard drops is 0"
    keys key Escape
    expect_program_exit 10 0
    ;;
  alt-keys)
    # Alt with a letter is a key without a character (it starts the name again and does
    # nothing in a game); AltGr types what the layout gives it (German: AltGr+Q is @).
    start_sway
    start_keyboard de
    start_game
    start_name_entry
    keys type an key alt+a type b key altgr+q key Return
    eventually shows_well || fail "no well after the name"
    hard_drop
    keys key alt+x key alt+l
    sleep 0.5
    file_starts_with 08506c61 || fail "Alt+X ended the game: $(file_bytes 0 21)"
    keys type x
    eventually file_starts_with 026240 || fail "the game was not recorded under b@: $(file_bytes 0 21)"
    keys key Escape
    expect_program_exit 10 0
    ;;
  full-screen)
    # Alt+Enter asks the compositor for full screen: the output shows the title centred
    # on black; Alt+Enter again brings the window back as it was.
    start_sway
    start_keyboard
    start_game
    windowed=$(window_field rect)
    keys key alt+Return
    eventually rect_is 0 0 800 600 || fail "full screen: the window is $(window_field rect)"
    [ "$(window_field fullscreen_mode)" = 1 ] || fail "the window is not in full screen"
    eventually output_shows_title 1 || fail "full screen does not show the title centred on black"
    keys key alt+Return
    eventually rect_is "$windowed" || fail "back from full screen: the window is $(window_field rect), not $windowed"
    eventually shows_title || fail "back from full screen, the window does not show the title"
    keys key Escape
    expect_program_exit 10 0
    ;;
  resized)
    # On an output large enough the window opens at twice the picture's size; made
    # smaller, it shows the picture at scale 1, made larger again at the largest
    # whole-number scale that fits, centred on black each time.
    start_sway 1600x1200
    start_keyboard
    start_window
    eventually output_shows_title 2 1600 1200 || fail "the window does not open with the title at twice its size"
    sway_window resize set 700 500
    sway_window move position center
    eventually rect_is 450 350 700 500 || fail "the window is $(window_field rect), not 700 x 500"
    eventually output_shows_title 1 1600 1200 || fail "the smaller window does not show the title at its size"
    sway_window resize set 1300 1000
    sway_window move position center
    eventually rect_is 150 100 1300 1000 || fail "the window is $(window_field rect), not 1300 x 1000"
    eventually output_shows_title 2 1600 1200 || fail "the larger window does not show the title at twice its size"
    keys key Escape
    expect_program_exit 10 0
    ;;
  scaled-2)
    # An output of scale 2: the window is 640 x 480 in the compositor's units and has
    # twice as many pixels each way, each game pixel a square of 2 x 2. Its buffers are
    # of the output's density (buffer scale 2), so the compositor enlarges nothing:
    # another compositor would blur what it enlarged (sway's software renderer here
    # would not, so the pixels alone cannot tell).
    start_sway 1920x1200 2
    start_keyboard
    start_window WAYLAND_DEBUG=client
    convert "$work/title.png" -scale 200% "$work/title-2.png"
    shows_title_2() { shot && same_picture "$work/shot.png" "$work/title-2.png"; }
    eventually shows_title_2 || fail "the window is not the title at twice its size, pixel for pixel"
    [ "$(window_field rect)" = "160 60 640 480" ] || fail "the window is $(window_field rect), not 640 x 480 at the output's middle"
    scales=$(grep -a -o 'set_buffer_scale([0-9]*)' "$work/stderr" | sort -u)
    [ "$scales" = "set_buffer_scale(2)" ] || fail "the window's buffer scale is not 2: ${scales:-never set}"
    sizes=$(grep -a -o 'wl_shm_pool@[0-9]*\.create_buffer(new id wl_buffer@[0-9]*, 0, [0-9]*, [0-9]*' "$work/stderr" |
      sed 's/.*, 0, //' | sort -u)
    [ "$sizes" = "1280, 960" ] || fail "the window's buffers are ${sizes:-none}, not 1280 x 960"
    keys key Escape
    expect_program_exit 10 0
    ;;
  changed-rows)
    # A frame sends the compositor only the rows that changed: a move of the piece
    # damages a few rows, the whole width of the window. (SDL adds damage of its own,
    # the whole window, after each frame the compositor has shown; only the program's,
    # sent with each buffer, is looked at.)
    start_sway
    start_keyboard
    start_game WAYLAND_DEBUG=client
    start_first_game
    shot && cp "$work/shot.png" "$work/before.png"
    logged=$(stat -c %s "$work/stderr")
    keys key Left
    eventually picture_changed_from "$work/before.png" || fail "Left changed nothing"
    # The damage between a buffer's attach and the commit.
    damaged=$(tail -c +$((logged + 1)) "$work/stderr" |
      awk '/\.attach\(wl_buffer/ {sent = 1; next} /\.commit\(\)/ {sent = 0} sent && /damage_buffer/' |
      grep -o 'damage_buffer([0-9, -]*)')
    [ -n "$damaged" ] || fail "no damage was sent for the move"
    while read -r rect; do
      set -- $(echo "$rect" | sed 's/.*(\(.*\))/\1/; s/,/ /g')
      [ "$1" -eq 0 ] && [ "$3" -eq 640 ] || fail "damage $rect is not whole rows"
      [ "$4" -lt 240 ] || fail "damage $rect is more than the rows the move changed"
    done <<<"$damaged"
    keys key Escape
    eventually shows_table || fail "no result table after the game"
    keys key Escape
    expect_program_exit 10 0
    ;;
  close-window-* | close-term-game | close-int-game | close-hup-game)
    how=$(echo "$case_name" | cut -d- -f2)
    phase=$(echo "$case_name" | cut -d- -f3)
    start_sway
    start_keyboard
    start_game
    case "$phase" in
      title) ;;
      name) start_name_entry; keys type an ;;
      game) start_first_game; hard_drop ;;
      results)
        start_first_game
        hard_drop
        keys type x
        eventually shows_table || fail "no result table after the game"
        ;;
      *) fail "unknown phase $phase" ;;
    esac
    case "$how" in
      window) sway_window kill || fail "swaymsg could not ask the window to close" ;;
      term) kill -TERM "$gpid" ;;
      int) kill -INT "$gpid" ;;
      hup) kill -HUP "$gpid" ;;
    esac
    expect_program_exit 10 0
    if [ "$phase" = game ] || [ "$phase" = results ]; then
      [ "$(file_bytes 0 4)" = 03616e6e ] || fail "the game was not recorded: $(file_bytes 0 21)"
    fi
    [ -s "$work/stderr" ] && fail "the program wrote on standard error"
    ;;
  compositor-lost | compositor-lost-closing)
    # The compositor goes away during a game: the game is recorded, the loss told in
    # one line, and the program ends with 1. Also when the program is told to close
    # just after, before it may have seen the loss, and destroys its window on the
    # broken connection.
    start_sway
    start_keyboard
    start_game
    start_first_game
    hard_drop
    display=$WAYLAND_DISPLAY
    stop_sway KILL
    [ "$case_name" = compositor-lost-closing ] && kill -TERM "$gpid"
    expect_program_exit 10 1
    [ "$(file_bytes 0 4)" = 03616e6e ] || fail "the game was not recorded: $(file_bytes 0 21)"
    lines=$(wc -l <"$work/stderr")
    [ "$lines" -eq 1 ] || fail "$lines lines on standard error"
    grep -qx "QUADRON: the connection to the display $display was lost" "$work/stderr" || fail "the loss was not told"
    ;;
  no-display)
    # No display named: the one line says so.
    start_program -u DISPLAY -u WAYLAND_DISPLAY
    expect_program_exit 10 1
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "not one line on standard error"
    grep -q "^QUADRON: graphics not initialized: .*DISPLAY.*WAYLAND_DISPLAY" "$work/stderr" || fail "the reason does not name the displays"
    ;;
  displays-gone)
    # Both displays named, neither there: the line names each and what went wrong on it.
    export XDG_RUNTIME_DIR=$work/runtime
    for number in $(seq 100 999); do [ -e "/tmp/.X11-unix/X$number" ] || break; done
    start_program DISPLAY=":$number" WAYLAND_DISPLAY=wayland-gone
    expect_program_exit 10 1
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "not one line on standard error"
    grep -q "^QUADRON: graphics not initialized: .*X display :$number: [^;]*[a-z].*; .*Wayland display wayland-gone: .*[a-z]" \
      "$work/stderr" || fail "the reason does not say what went wrong on each display"
    ;;
  driver-wayland)
    # With an X display and a Wayland compositor both there, SDL_VIDEODRIVER=wayland
    # puts the window on the compositor.
    command -v Xvfb >/dev/null || skip "no Xvfb"
    command -v xdotool >/dev/null || skip "no xdotool"
    start_x
    start_sway
    start_keyboard
    start_game DISPLAY="$DISPLAY" SDL_VIDEODRIVER=wayland
    [ -z "$(xdotool search --name '^QUADRON$' 2>/dev/null)" ] || fail "a window was opened on the X display too"
    keys key Escape
    expect_program_exit 10 0
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "ok ($case_name)"
