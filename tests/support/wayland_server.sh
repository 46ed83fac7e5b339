# SPDX-License-Identifier: MIT
# Shell helpers of the tests that run the real program on a Wayland compositor: a
# headless sway of its own (no X server, no Xwayland), run as an ordinary user with a
# runtime directory of its own, as a desktop session would be. Sourced; the script
# defines `work` (a scratch directory), `fail` and `skip` first, and sources
# other_users.sh and x_server.sh (for `eventually`) before this.
#
# As root (as in CI) the compositor, the program and every client run as the player
# (a numeric id that need not exist) through setpriv; otherwise as the one running the
# test. The player's own directory `$work/player` is the program's current directory.

player=64010

# COMMAND as the player.
as_player() {
  if [ "$(id -u)" -eq 0 ]; then
    as_user "$player" "$player" - "$@"
  else
    "$@"
  fi
}

# Makes the player's directories and copies the programs named into $work/bin, where
# the player can reach them whatever the permissions of the build tree.
prepare_player() {
  chmod 0755 "$work" || fail "cannot open $work"
  mkdir -p "$work/bin" "$work/player" "$work/shots" "$work/runtime" || fail "cannot make the player's directories"
  cp "$@" "$work/bin/" && chmod 0755 "$work/bin"/* || fail "cannot copy the programs"
  chmod 0700 "$work/runtime"
  chmod 0777 "$work/shots"
  if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || skip "playing as another user needs setpriv"
    chown "$player:$player" "$work/player" "$work/runtime" || fail "cannot give the player its directories"
    as_user "$player" "$player" - true 2>/dev/null || skip "setpriv cannot change the user here"
    as_user "$player" "$player" - test -x "$work/bin/$(basename "$1")" ||
      skip "the player cannot reach $work (TMPDIR inside a private directory?)"
  fi
}

# Starts sway on a headless output of $1 (800x600 unless given) at output scale $2 (1
# unless given), and waits until it answers; WAYLAND_DISPLAY, XDG_RUNTIME_DIR and
# SWAYSOCK then point at it. Its process id is `swaypid` (sway's own, as its IPC
# socket names it), the job that started it `swayjob`.
start_sway() {
  local mode=${1:-800x600} scale=${2:-1}
  command -v sway >/dev/null || skip "no sway"
  cat >"$work/sway.config" <<EOF
xwayland disable
output HEADLESS-1 mode $mode scale $scale
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
EOF
  chmod 0644 "$work/sway.config"
  export XDG_RUNTIME_DIR=$work/runtime
  unset WAYLAND_DISPLAY SWAYSOCK
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 HOME=$work/player \
    as_player sway --config "$work/sway.config" >"$work/sway.log" 2>&1 &
  swayjob=$!
  eventually sway_answers || fail "sway did not start: $(tail -n 5 "$work/sway.log")"
}
# Whether sway answers on the sockets it made in the runtime directory; sets
# WAYLAND_DISPLAY and SWAYSOCK to them.
sway_answers() {
  kill -0 "$swayjob" 2>/dev/null || fail "sway ended: $(tail -n 5 "$work/sway.log")"
  local display
  display=$(cd "$XDG_RUNTIME_DIR" && ls -d wayland-* 2>/dev/null | grep -v '\.lock$' | head -n 1)
  SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  [ -n "$display" ] && [ -n "$SWAYSOCK" ] || return 1
  export WAYLAND_DISPLAY=$display SWAYSOCK
  swaypid=${SWAYSOCK##*/sway-ipc.}  # UID.PID.sock
  swaypid=${swaypid#*.}
  swaypid=${swaypid%.sock}
  as_player swaymsg -t get_tree >/dev/null 2>&1
}

# Stops the compositor (SIGTERM, or the signal $1) and waits for it to end.
stop_sway() {
  [ -n "${swayjob:-}" ] || return 0
  [ -n "${swaypid:-}" ] && kill "-${1:-TERM}" "$swaypid" 2>/dev/null
  wait "$swayjob" 2>/dev/null
  swayjob="" swaypid=""
}

# The player's keyboard, plugged in before the program starts (layout $1, "us" unless
# given); `keys` types on it.
start_keyboard() {
  coproc KEYBOARD { as_player "$work/bin/wayland_keyboard" "${1:-us}" 2>"$work/keyboard.log"; }
  local ready=""
  read -r -t 20 ready <&"${KEYBOARD[0]}"
  [ "$ready" = ready ] || fail "no virtual keyboard: $(cat "$work/keyboard.log")"
}

# keys ACTION...: each `type TEXT` or `key KEY[+KEY...]` on the keyboard, in turn.
keys() {
  local answer
  while [ $# -gt 0 ]; do
    echo "$1 $2" >&"${KEYBOARD[1]}"
    read -r -t 20 answer <&"${KEYBOARD[0]}"
    [ "$answer" = done ] || fail "the keyboard did not send $1 $2: $(cat "$work/keyboard.log")"
    shift 2
  done
}

# The window of the program started as $gpid, as sway knows it (JSON), or nothing.
window_json() {
  as_player swaymsg -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]):
        print(json.dumps(node))
        raise SystemExit
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$gpid"
}

# A field of the window: app_id, shell, fullscreen_mode, or rect (as X Y W H, in the
# compositor's units).
window_field() {
  window_json | /usr/bin/python3 -c '
import json, sys
node = json.load(sys.stdin)
value = node[sys.argv[1]]
print(" ".join(str(value[k]) for k in ("x", "y", "width", "height")) if sys.argv[1] == "rect" else value)' "$1"
}

# Waits for the window of the program started as $gpid; fails when the program ends
# first or no window appears within 20 s.
await_window() {
  for _ in $(seq 400); do
    [ -n "$(window_json)" ] && return 0
    kill -0 "$gpid" 2>/dev/null || { wait "${programjob:-$gpid}"; fail "the program ended with code $? before its window appeared"; }
    sleep 0.05
  done
  fail "no window appeared on $WAYLAND_DISPLAY"
}

# Saves the window's picture (the rectangle sway gives it) as $work/shot.png, at the
# output's scale.
shot() {
  local rect
  rect=$(window_field rect 2>/dev/null) || return 1
  set -- $rect
  as_player grim -g "$1,$2 ${3}x$4" "$work/shots/shot.png" 2>/dev/null && cp "$work/shots/shot.png" "$work/shot.png"
}

# Saves the whole output as $work/full.png.
shot_output() {
  as_player grim "$work/shots/full.png" 2>/dev/null && cp "$work/shots/full.png" "$work/full.png"
}
