#!/usr/bin/env bash
# The real program in a real window, each case under a private X server.
#   window_test.sh CASE
# CASE: title | no-display | fresh-well | results | close-HOW-PHASE
#   HOW: term | int | window (SIGTERM, SIGINT, or the window's close request)
#   PHASE: title | name | game | results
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
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($case_name): $*"; [ -s "$work/stderr" ] && echo "stderr: $(cat "$work/stderr")"; exit 1; }

start_x() {
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
}

start_game() {
  (cd "$work" && exec "$bin") 2>"$work/stderr" &
  gpid=$!
  for _ in $(seq 400); do
    wid=$(xdotool search --name '^QUADRON$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$gpid" 2>/dev/null || { wait "$gpid"; fail "the program ended with code $? before its window appeared"; }
    sleep 0.05
  done
  [ -n "$wid" ] || fail "no window appeared on $DISPLAY"
  sleep 0.5  # the first frame
}

# Waits up to $1 seconds for the program to end and checks its exit code is $2.
expect_exit() {
  for _ in $(seq $(($1 * 20))); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$gpid" 2>/dev/null && fail "still running after $1 s"
  wait "$gpid"
  local code=$?
  gpid=""
  [ "$code" -eq "$2" ] || fail "exit code $code, expected $2"
}

# Goes from the title through the name entry into the first game.
start_first_game() {
  xdotool key --window "$wid" Return
  sleep 0.3
  xdotool type --window "$wid" --delay 50 ann
  xdotool key --window "$wid" Return
  sleep 1.6  # the table stands for about a second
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
    start_game
    import -window "$wid" "png:$work/window.png" || fail "no screenshot"
    size=$(identify -format "%wx%h" "$work/window.png")
    [ "$size" = "640x480" ] || fail "window is $size"
    "$snapshot" "$work/headless.png" 0.5 >/dev/null || fail "headless snapshot failed"
    differing=$(compare -metric AE "$work/window.png" "$work/headless.png" null: 2>&1)
    [ "$differing" = "0" ] || fail "$differing pixels differ from the headless surface"
    title=$(count_colour "$work/window.png" "#FFFF55" 640x390+0+50)
    prompt=$(count_colour "$work/window.png" "#FFFF55" 180x40+460+440)
    all=$(count_colour "$work/window.png" "#FFFF55" 640x480+0+0)
    [ "$title" -gt 5000 ] || fail "only $title yellow pixels in the title"
    [ "$prompt" -gt 300 ] || fail "only $prompt yellow pixels in the prompt"
    [ "$all" -eq $((title + prompt)) ] || fail "yellow outside the title and the prompt"
    xdotool key --window "$wid" Escape
    expect_exit 2 0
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
    sleep 1.5
    xdotool key --window "$wid" Escape
    expect_exit 3 0
    ;;
  results)
    start_x
    start_game
    xdotool key --window "$wid" Return
    sleep 0.5
    [ "$(stat -c %s "$work/rcrdlsta" 2>/dev/null)" = "189" ] || fail "no default result file on the first screen"
    first=$(file_bytes 0 21)
    [ "$first" = "08506c6179657220310000dc07010001000c000000" ] || fail "first default record is $first"
    xdotool type --window "$wid" --delay 50 ann
    xdotool key --window "$wid" Return
    sleep 1.6
    xdotool key --window "$wid" space
    sleep 0.3
    xdotool key --window "$wid" x
    sleep 0.5
    [ "$(stat -c %s "$work/rcrdlsta")" = "189" ] || fail "result file is not 189 bytes"
    [ "$(file_bytes 0 4)" = "03616e6e" ] || fail "the first record is not ann's: $(file_bytes 0 21)"
    year=$(printf '%04x' "$(date +%Y)")
    today="${year:2:2}${year:0:2}$(printf '%02x00%02x00' "$(date +%-m)" "$(date +%-d)")"
    [ "$(file_bytes 11 6)" = "$today" ] || fail "date $(file_bytes 11 6), not today $today"
    sleep 1
    xdotool key --window "$wid" Escape
    expect_exit 3 0
    ;;
  close-*)
    how=$(echo "$case_name" | cut -d- -f2)
    phase=$(echo "$case_name" | cut -d- -f3)
    start_x
    start_game
    case "$phase" in
      title) ;;
      name) xdotool key --window "$wid" Return; sleep 0.3; xdotool type --window "$wid" an ;;
      game) start_first_game; xdotool key --window "$wid" space; sleep 0.3 ;;
      results) start_first_game; xdotool key --window "$wid" space x; sleep 0.3 ;;
      *) fail "unknown phase $phase" ;;
    esac
    case "$how" in
      term) kill -TERM "$gpid" ;;
      int) kill -INT "$gpid" ;;
      window) /usr/bin/python3 "$here/close_window.py" "$wid" || fail "could not ask the window to close" ;;
      *) fail "unknown way to close: $how" ;;
    esac
    expect_exit 2 0
    if [ "$phase" = game ] || [ "$phase" = results ]; then
      [ "$(file_bytes 0 4)" = "03616e6e" ] || fail "the game was not recorded: $(file_bytes 0 21)"
    fi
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
