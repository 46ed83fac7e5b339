#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Result tables that several players share, or that have more than one name. Whoever
# plays, every result must reach the table, and the table must stay the file it was:
# its owner, group and mode as before, every name of it showing the new table, so that
# whoever shared it still shares it and can still save.
#   shared_tables.sh RUNNER CASE      (RUNNER: the headless runner, headless_snapshot)
#
#   dir-not-writable          root's table, mode 0666, in root's directory (0755),
#                             played by another user
#   sticky-dir                root's table, mode 0666, in a sticky directory open to
#                             everyone (1777, like /tmp), played by another user
#   group-table               a table root:GROUP 0664 in a directory the group may
#                             write, played by one member of the group, then another
#   root-wrote-players-file   a player's own table in the player's own directory,
#                             played by root, then by the player again
#   hard-link                 a table with a second name (ln), played once
#   planted-link-group        another member's symbolic link, as the table, to a file of
#                             the player's, in a directory of the group's (2775)
#   planted-link-sticky       the same in a sticky directory open to everyone (1777),
#                             with fs.protected_symlinks as it is and, where the test
#                             may set it, as 0 and as 1
#   dangling-link             another member's link to a file of the player's that does
#                             not exist yet, in the group's directory
#   own-link                  the player's own link to a table in the player's home,
#                             from the group's directory
#   planted-hard-link         a second name (a hard link) of a file of the player's, as
#                             the table, in the group's directory and in a sticky one open
#                             to everyone (made by root here, as another user may where
#                             fs.protected_hardlinks is 0)
#
# The other players are numeric ids that need not exist, so nothing is added to the
# system; playing as them needs root and setpriv, and without those every case but
# hard-link is skipped (exit 77).
set -u
runner=${1:?runner}
case=${2:?case}
source "$(dirname "$0")/result_table.sh" || exit 1
source "$(dirname "$0")/../support/other_users.sh" || exit 1
umask 022

member1=64001 member2=64002 group=64000
table=

fail() {
  echo "FAIL ($case): $*"
  [ -n "$table" ] && show_table "$table"
  exit 1
}
skip() { echo "skipped ($case): $*"; exit 77; }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# Other users must reach the runner and the tables: the work directory is opened up,
# and the runner copied into it, whatever the permissions of the build tree.
chmod 0755 "$work"
mkdir -m 1777 "$work/shots"
cp "$runner" "$work/runner" && chmod 0755 "$work/runner" || exit 1


needs_other_users() {
  [ "$(id -u)" -eq 0 ] || skip "playing as other users needs root"
  command -v setpriv >/dev/null || skip "playing as other users needs setpriv"
  as_user $member1 $member1 - true 2>/dev/null || skip "setpriv cannot change the user here"
  as_user $member1 $member1 - test -x "$work/runner" ||
    skip "other users cannot reach $work (TMPDIR inside a private directory?)"
}

# play DIR NAME [as_user UID GID GROUPS]: a run in DIR under NAME, as that user or as this
# one: two games, each scoring with a hard drop and recorded when it ends, then the
# result screen, a key, and a third game that the stop time breaks off.
# What the run wrote on standard error goes to $work/stderr.
runs=0
play() {
  local dir=$1 name=$2 out
  shift 2
  runs=$((runs + 1))
  out=$(cd "$dir" && "$@" "$work/runner" "$work/shots/$runs.png" 6 0:key:13 "0:text:$name" 0:key:13 \
    1.2:key:32 1.3:key:120 2.6:key:32 2.7:key:32 2.8:key:120 4.0:key:32 2>"$work/stderr") ||
    fail "$name's run broke off"
  [ "$out" = stopped ] || fail "$name's run ended early: $out"
}

# told TEXT: the run's standard error is the one line telling that the table could
# not be saved, for the reason TEXT.
told() {
  local expected="QUADRON: the result table rcrdlsta could not be saved: $1"
  [ "$(cat "$work/stderr")" = "$expected" ] || fail "the run said \"$(cat "$work/stderr")\", not \"$expected\""
}

# A group's directory, and the player's home with a file of notes in it, for the link
# cases: the player is member 1, another member 2.
players_home_and_group_dir() {
  dir=$work/shared
  mkdir -m 2775 "$dir" && chgrp $group "$dir" || exit 1
  home=$work/player
  mkdir -m 0700 "$home" && chown $member1:$member1 "$home" || exit 1
  printf 'the notes of the player, not to be lost\n' >"$home/notes.txt"
  chown $member1:$member1 "$home/notes.txt" && chmod 0600 "$home/notes.txt" || exit 1
  cp "$home/notes.txt" "$work/notes.before"
}

# planted_link_case DIR: member 2 makes the table's name in DIR a link to the player's
# notes; the player plays there; the notes stay as they were and nothing else appears.
planted_link_case() {
  local dir=$1
  as_user $member2 $member2 $group ln -s "$home/notes.txt" "$dir/rcrdlsta" || exit 1
  play "$dir" ann as_user $member1 $member1 $group
  cmp -s "$home/notes.txt" "$work/notes.before" || fail "the player's notes were changed: $(od -c "$home/notes.txt" | head -3)"
  [ -L "$dir/rcrdlsta" ] || fail "the planted link is gone"
  expect_alone "$dir" rcrdlsta
  told "it is a symbolic link that another user made"
  rm "$dir/rcrdlsta"
}

# expect_results WHEN NAME...: the table is whole and holds a result of each NAME.
expect_results() {
  local when=$1 name
  shift
  [ "$(stat -c %s "$table" 2>/dev/null)" = 189 ] || fail "$when: the table is not 189 bytes"
  for name in "$@"; do
    has_result "$table" "$name" || fail "$when: $name's result is not in the table"
  done
}

# expect_file WHEN OWNER:GROUP MODE: the table's owner, group and mode.
expect_file() {
  local now
  now=$(stat -c '%u:%g %a' "$table")
  [ "$now" = "$2" ] || fail "$1: the table is $now (owner:group mode), was $2"
}

# expect_alone DIR NAME...: DIR holds those names and nothing else.
expect_alone() {
  local dir=$1 found expected
  shift
  found=$(find "$dir" -mindepth 1 -printf '%P\n' | sort)
  expected=$(printf '%s\n' "$@" | sort)
  [ "$found" = "$expected" ] || fail "other files beside the table: $(echo $found)"
}

case $case in
  dir-not-writable | sticky-dir)
    needs_other_users
    dir=$work/shared
    if [ "$case" = sticky-dir ]; then mkdir -m 1777 "$dir"; else mkdir -m 0755 "$dir"; fi
    # The table belongs to the directory's owner, as a shared file in a sticky
    # directory must for others to open it where fs.protected_regular is set.
    table=$dir/rcrdlsta
    play "$dir" zed
    chmod 0666 "$table"
    expect_file "root's table" "$(id -u):$(id -g) 666"
    play "$dir" ann as_user $member1 $member1 -
    expect_results "after a game by another user" ann zed
    expect_file "after a game by another user" "$(id -u):$(id -g) 666"
    expect_alone "$dir" rcrdlsta
    ;;
  group-table)
    needs_other_users
    dir=$work/shared
    mkdir -m 0775 "$dir" && chgrp $group "$dir" || exit 1
    table=$dir/rcrdlsta
    play "$dir" zed
    chgrp $group "$table" && chmod 0664 "$table" || exit 1
    # Each member's own group comes first; the shared group is a supplementary one.
    play "$dir" ann as_user $member1 $member1 $group
    expect_results "after a game by member 1" ann zed
    expect_file "after a game by member 1" "0:$group 664"
    play "$dir" bob as_user $member2 $member2 $group
    expect_results "after a game by member 2" bob ann zed
    expect_file "after a game by member 2" "0:$group 664"
    expect_alone "$dir" rcrdlsta
    ;;
  root-wrote-players-file)
    needs_other_users
    dir=$work/player
    mkdir -m 0755 "$dir" && chown $member1:$member1 "$dir" || exit 1
    table=$dir/rcrdlsta
    play "$dir" ann as_user $member1 $member1 -
    players=$(stat -c '%u:%g %a' "$table")
    [ "${players% *}" = "$member1:$member1" ] || fail "the player's first run made a table of $players"
    play "$dir" root
    expect_results "after a game by root" root ann
    expect_file "after a game by root" "$players"
    play "$dir" amy as_user $member1 $member1 -
    expect_results "after the player's next game" amy root ann
    expect_file "after the player's next game" "$players"
    expect_alone "$dir" rcrdlsta
    ;;
  hard-link)
    dir=$work/linked
    mkdir "$dir"
    table=$dir/rcrdlsta
    play "$dir" zed
    ln "$table" "$dir/other-name" || exit 1
    play "$dir" ann
    expect_results "after a game" ann zed
    [ "$(stat -c %i "$table")" = "$(stat -c %i "$dir/other-name")" ] ||
      fail "after a game the two names are different files:" $(cd "$dir" && stat -c '%n inode %i,' *)
    [ "$(stat -c %h "$table")" = 2 ] || fail "after a game the table has $(stat -c %h "$table") names"
    cmp -s "$table" "$dir/other-name" || fail "after a game the two names hold different tables"
    expect_alone "$dir" rcrdlsta other-name
    ;;
  planted-link-group)
    needs_other_users
    players_home_and_group_dir
    planted_link_case "$dir"
    ;;
  planted-link-sticky)
    needs_other_users
    players_home_and_group_dir
    sticky=$work/sticky
    mkdir -m 1777 "$sticky"
    planted_link_case "$sticky"
    setting=/proc/sys/fs/protected_symlinks
    before=$(cat "$setting" 2>/dev/null)
    if [ -n "$before" ] && echo "$before" >"$setting" 2>/dev/null; then
      for value in 0 1; do
        echo "$value" >"$setting"
        planted_link_case "$sticky"
      done
      echo "$before" >"$setting"
    fi
    ;;
  dangling-link)
    needs_other_users
    players_home_and_group_dir
    as_user $member2 $member2 $group ln -s "$home/made-by-the-game" "$dir/rcrdlsta" || exit 1
    play "$dir" ann as_user $member1 $member1 $group
    [ -e "$home/made-by-the-game" ] && fail "a file was made where the link points"
    [ -L "$dir/rcrdlsta" ] || fail "the link is gone"
    expect_alone "$dir" rcrdlsta
    told "it is a symbolic link that another user made"
    ;;
  planted-hard-link)
    needs_other_users
    players_home_and_group_dir
    sticky=$work/sticky
    mkdir -m 1777 "$sticky"
    for shared in "$dir" "$sticky"; do
      ln "$home/notes.txt" "$shared/rcrdlsta" || exit 1
      play "$shared" ann as_user $member1 $member1 $group
      cmp -s "$home/notes.txt" "$work/notes.before" ||
        fail "the player's notes were changed through $shared: $(od -c "$home/notes.txt" | head -3)"
      [ "$(stat -c %h "$home/notes.txt")" = 2 ] || fail "the second name in $shared is gone"
      expect_alone "$shared" rcrdlsta
      told "it has a second name (a hard link), in a directory that other users may write to"
      rm "$shared/rcrdlsta"
    done
    ;;
  own-link)
    needs_other_users
    players_home_and_group_dir
    chmod 0755 "$home"
    table=$home/table
    play "$home" zed as_user $member1 $member1 -
    mv "$home/rcrdlsta" "$table"
    as_user $member1 $member1 $group ln -s "$table" "$dir/rcrdlsta" || exit 1
    play "$dir" ann as_user $member1 $member1 $group
    expect_results "after a game through the player's own link" ann zed
    [ -L "$dir/rcrdlsta" ] || fail "the link is gone"
    [ -s "$work/stderr" ] && fail "the run said: $(cat "$work/stderr")"
    expect_file "the player's table" "$member1:$member1 644"
    ;;
  *)
    echo "unknown case: $case"
    exit 2
    ;;
esac
echo "ok ($case): every result reached the table, which stayed the same file"
