#!/usr/bin/env bash
# The real program in a real window, each case under a private X server.
#   window_test.sh CASE      CASE: title | close | sigterm | sigint | no-display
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
  for _ in $(seq 200); do
    wid=$(xdotool search --name '^QUADRON$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    sleep 0.05
  done
  [ -n "$wid" ] || fail "no window appeared"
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
  close)
    start_x
    start_game
    /usr/bin/python3 "$here/close_window.py" "$wid" || fail "could not ask the window to close"
    expect_exit 2 0
    ;;
  sigterm | sigint)
    start_x
    start_game
    kill "-${case_name#sig}" "$gpid"
    expect_exit 2 0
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
