# SPDX-License-Identifier: MIT
# A game in the real window by a player of the table that all players share, started
# as the desktop menu starts it, with what is looked at during it. Sourced after
# x_server.sh, other_users.sh and result_table.sh; the script defines `work` and `fail`,
# `table` (the shared table), `dir` (its directory) and `command` (an array: the
# desktop entry's command), and keeps the server's and the launcher's process ids in
# `xpid` and `gpid`.

# Pixels of colour $1 (#RRGGBB) in the rectangle $2 = WxH+X+Y of the window now.
colour_now() {
  import -window "$wid" "png:$work/shot.png" 2>/dev/null &&
    convert "$work/shot.png" -crop "$2" +repage -fill black +opaque "$1" -fill white -opaque "$1" \
      -colorspace gray -format "%[fx:round(mean*w*h)]" info:
}
# The screens, told apart by what is on them: the title's yellow prompt, the result
# table's blue band, the empty well's 45 grey tiles, the white of the score.
shows_title() { [ "$(colour_now "#FFFF55" 180x40+460+440)" -gt 300 ]; }
shows_table() { [ "$(colour_now "#0000AA" 640x371+0+15)" -gt 10000 ]; }
shows_well() { [ "$(colour_now "#AAAAAA" 284x480+168+0)" -eq 25920 ]; }
score_ink() { colour_now "#FFFFFF" 180x29+460+419; }
score_changed_from() { [ "$(score_ink)" != "$1" ]; }

# only_players_rights PID UID: the process's real, effective, saved and file system
# user and group (the Uid and Gid lines of /proc/PID/status) are all UID, as the
# players' own group is their number here, and it has no supplementary group; and its
# descriptors are not the player's to reach (the program may not be traced or dumped).
only_players_rights() {
  local pid=$1 uid=$2
  grep -E '^(Uid|Gid|Groups):' "/proc/$pid/status" | sed 's/[[:space:]]*$//' >"$work/status"
  printf 'Uid:\t%s\t%s\t%s\t%s\nGid:\t%s\t%s\t%s\t%s\nGroups:\n' $uid $uid $uid $uid $uid $uid $uid $uid |
    cmp -s - "$work/status" || fail "during the game /proc/$pid/status says: $(tr '\n' ' ' <"$work/status")"
  as_user "$uid" "$uid" - ls "/proc/$pid/fd" >/dev/null 2>&1 && fail "the player may list the program's descriptors"
  return 0
}

# shared_window_game UID NAME [TRACE]: player UID, in no group, starts the game with
# QUADRON_TABLE_DIR naming the shared directory, from a directory of its own and with a
# home of its own (both left empty), under a private X server; with TRACE under strace,
# whose trace goes there. On from the title, NAME typed, a game with a hard drop, during
# which the program has the player's rights alone; x ends it, the result reaches the
# shared table, and Esc ends the program with status 0, having said nothing.
shared_window_game() {
  local uid=$1 name=$2 trace=${3:-} home=$work/home-$2 start=$work/start-$2 pid score
  mkdir -m 0700 "$home" "$start" && chown "$uid:$uid" "$home" "$start" || exit 1
  start_x
  local -a tracer=()
  [ -n "$trace" ] && tracer=(strace -f -o "$trace" -e trace=%file,%network,%creds,pwrite64 -e signal=none)
  (cd "$start" && exec "${tracer[@]}" setpriv --reuid="$uid" --regid="$uid" --clear-groups -- \
    env -u XDG_DATA_HOME HOME="$home" QUADRON_TABLE_DIR="$dir" "${command[@]}") 2>"$work/stderr" &
  gpid=$!
  await_window
  eventually shows_title || fail "$name: the window does not show the title"
  xdotool key --window "$wid" Return
  eventually shows_table || fail "$name: no result table after the title"
  xdotool type --window "$wid" --delay 50 "$name"
  xdotool key --window "$wid" Return
  eventually shows_well || fail "$name: no well after the name"
  # The program of this window, which the window names (_NET_WM_PID): other programs of
  # the same player may run beside it, those of tests elsewhere on this machine.
  pid=$(xprop -id "$wid" _NET_WM_PID 2>/dev/null | awk '{print $NF}')
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = quadron ] &&
    [ "$(awk '/^Uid:/ {print $2}' "/proc/$pid/status" 2>/dev/null)" = "$uid" ] ||
    fail "$name: no program running as $uid behind the window"
  only_players_rights "$pid" "$uid"
  score=$(score_ink)
  xdotool key --window "$wid" space
  eventually score_changed_from "$score" || fail "$name: the hard drop scored nothing"
  xdotool key --window "$wid" x
  eventually has_result "$table" "$name" || fail "$name: the result did not reach the table"
  eventually shows_table || fail "$name: no result table after the game"
  # The key's release may go to a window that is already gone.
  xdotool key --window "$wid" Escape 2>/dev/null
  expect_exit 20 0
  [ -s "$work/stderr" ] && fail "$name's run said: $(cat "$work/stderr")"
  [ -z "$(ls -A "$home")" ] && [ -z "$(ls -A "$start")" ] || fail "$name's home or starting directory holds files"
  return 0
}

# cannot_write UID: the player may open the shared table for reading, never for writing.
cannot_write() {
  as_user "$1" "$1" - sh -c 'exec 3<"$1"' sh "$table" 2>/dev/null || fail "player $1 cannot read the table"
  local how
  for how in '3<>' '3>>' '3>'; do
    as_user "$1" "$1" - sh -c "exec $how\"\$1\"" sh "$table" 2>/dev/null && fail "player $1 opened the table with $how"
  done
  return 0
}
