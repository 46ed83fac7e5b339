#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The table that all the players of a machine share, as the program installed
# set-group-ID writes it: it opens that one file, at its fixed path, with the group's
# right first of all, gives the right up, and writes the table only through the
# descriptor it opened. The players are numeric ids in no group at all, played as
# through setpriv (root only); the group is one of the test's own. Each case runs in a
# /var of its own (tests/support/private_var.sh), where it makes the fixed directory.
#   shared_table_test.sh CASE
#
#   players            two players by number, neither in any group, play in the shared
#                      directory: both results kept, the table root's 0664 as before, and
#                      neither may open it for writing; a player's own link to it leads
#                      there too; the same program not set-group-ID saves nothing
#   other-directory    a run in another directory of the group's, which the launcher
#                      refuses, writes nothing there: neither into its table nor a new one
#   fixed-path-KIND    the fixed path holds no table set up for sharing, so the group's
#                      right is not used: KIND link (a symbolic link to a file of the
#                      group's), hard-link (a second name of one), player-owned,
#                      executable, fifo, directory, missing. The file is left as it was,
#                      and the run says why it cannot save
#   group-members      the program without the set-group-ID bit, and players who are
#                      members of the group: through the launcher both results are
#                      kept, and a player outside the group is refused
#   cannot-give-up     setresgid fails, or pretends to succeed (strace): the program ends
#                      with exit code 1 and one line on standard error, and writes nothing
#   launcher-window    make install, the manual page's commands, and two players by
#                      number through the desktop entry's command with
#                      QUADRON_TABLE_DIR, each a game in the real window under Xvfb: the
#                      Gid line of /proc/PID/status during the game is the player's, the
#                      group given up before anything but the libraries was touched (a
#                      trace), both results kept
#
# QUADRON_SNAPSHOT names the headless runner, QUADRON_BUILD_DIR the build (installed
# from, for the launcher), QUADRON_SHARED_TABLE_DIR the fixed directory the build was
# made with. Without root, a mount namespace of its own or setpriv, the case is skipped
# (exit 77).
set -u
case_name=${1:?case}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP ($case_name): $*"; exit 77; }
source "$here/../support/private_var.sh" || exit 1
enter_private_namespace "$@" || skip "a /var of the test's own needs root and a mount namespace"

runner_built=${QUADRON_SNAPSHOT:?}
bin=${QUADRON_BUILD_DIR:?}
dir=${QUADRON_SHARED_TABLE_DIR:?}
table=$dir/rcrdlsta
work=$(mktemp -d)
xpid="" gpid="" wid=""
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  umount -l /var "$work/suid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($case_name): $*"
  [ -s "$work/stderr" ] && echo "stderr: $(cat "$work/stderr")"
  show_table "$table"
  exit 1
}
source "$here/../support/other_users.sh" || exit 1
source "$here/../support/x_server.sh" || exit 1
source "$here/../faults/result_table.sh" || exit 1
source "$here/../support/shared_game.sh" || exit 1
umask 022

case $dir in
  /var/?*) ;;
  *) skip "the shared directory $dir is not under /var, which is all the test can make a private one of" ;;
esac
chmod 0755 "$work" && mkdir "$work/suid" || exit 1
private_var "$work/suid" || skip "no overlay of /var to be had"
command -v setpriv >/dev/null || skip "no setpriv"

group=64000 ann=64001 bob=64002
# The runner, set-group-ID to the test's group, where that bit counts (a file system of
# the namespace's own), and a plain copy.
runner=$work/suid/runner
plain=$work/suid/plain
cp "$runner_built" "$runner" && cp "$runner_built" "$plain" && chgrp $group "$runner" && chmod 2755 "$runner" &&
  chmod 0755 "$plain" || exit 1
as_user $ann $ann - test -x "$runner" || skip "other users cannot reach $work (TMPDIR inside a private directory?)"
mkdir -m 1777 "$work/shots"

# The shared directory and its table as root sets them up: root:GROUP 2775, and in it
# the table, root:GROUP 0664, empty (a table never written) unless $1 names one.
set_up_shared() {
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")" &&
    install -d -o root -g $group -m 2775 "$dir" &&
    install -o root -g $group -m 0664 "${1:-/dev/null}" "$table" || exit 1
}

# play DIR NAME UID [PROGRAM]: a run in DIR as the player UID, in no group, under NAME:
# two games, each scoring with a hard drop and recorded when it ends, then the result
# screen, a key, and a third game that the stop time breaks off. What the run wrote on
# standard error goes to $work/stderr.
runs=0
play() {
  local dir=$1 name=$2 uid=$3 program=${4:-$runner} out
  runs=$((runs + 1))
  out=$(cd "$dir" && as_user "$uid" "$uid" - "$program" "$work/shots/$runs.png" 6 0:key:13 "0:text:$name" 0:key:13 \
    1.2:key:32 1.3:key:120 2.6:key:32 2.7:key:32 2.8:key:120 4.0:key:32 2>"$work/stderr") ||
    fail "$name's run broke off"
  [ "$out" = stopped ] || fail "$name's run ended early: $out"
}

# told TEXT: the run's standard error is the one line telling that the table could not
# be saved, for the reason TEXT; quiet: it said nothing.
told() {
  local expected="QUADRON: the result table rcrdlsta could not be saved: $1"
  [ "$(cat "$work/stderr")" = "$expected" ] || fail "the run said \"$(cat "$work/stderr")\", not \"$expected\""
}
quiet() { [ -s "$work/stderr" ] && fail "$1 said: $(cat "$work/stderr")"; return 0; }

# expect_shared WHEN NAME...: the shared table is whole with a result of each NAME, and
# it and its directory are as root set them up, with nothing beside the table.
expect_shared() {
  local when=$1 name
  shift
  [ "$(stat -c %s "$table" 2>/dev/null)" = 189 ] || fail "$when: the table is not 189 bytes"
  for name in "$@"; do
    has_result "$table" "$name" || fail "$when: $name's result is not in the table"
  done
  [ "$(stat -c '%u:%g %a %h' "$table")" = "0:$group 664 1" ] || fail "$when: the table is $(stat -c '%u:%g %a %h' "$table")"
  [ "$(stat -c '%u:%g %a' "$dir")" = "0:$group 2775" ] || fail "$when: the directory is $(stat -c '%u:%g %a' "$dir")"
  [ "$(ls -A "$dir")" = rcrdlsta ] || fail "$when: beside the table: $(ls -A "$dir")"
}

case $case_name in
  players)
    set_up_shared
    cannot_write $ann
    # The first run writes the default table into the empty file, then both games.
    play "$dir" ann $ann
    quiet "ann's run"
    expect_shared "after ann's games" ann
    play "$dir" bob $bob
    quiet "bob's run"
    expect_shared "after bob's games" bob ann
    cannot_write $ann
    cannot_write $bob
    # A player's own link to the shared table, from a directory of the player's: the
    # link leads the run to the table it opened, whose results it then enters there.
    home=$work/home
    mkdir -m 0755 "$home" && chown $ann:$ann "$home" && as_user $ann $ann - ln -s "$table" "$home/rcrdlsta" || exit 1
    play "$home" amy $ann
    quiet "the run through the player's link"
    expect_shared "after a run through the player's link" amy bob ann
    [ "$(ls -A "$home")" = rcrdlsta ] && [ -L "$home/rcrdlsta" ] || fail "the player's directory holds $(ls -A "$home")"
    # The same program, not set-group-ID, may not write the table: it is the group's
    # right that saves the results.
    cp "$table" "$work/table.before"
    play "$dir" cat $bob "$plain"
    told "Permission denied"
    cmp -s "$table" "$work/table.before" || fail "a run without the group's right changed the table"
    ;;
  other-directory)
    set_up_shared
    play "$dir" ann $ann
    # Other directories of the group's, as another program's scores are kept: one with a
    # table the group may write, one with none yet. QUADRON_TABLE_DIR may name either.
    other=$(dirname "$dir")/other
    empty=$(dirname "$dir")/empty
    install -d -o root -g $group -m 2775 "$other" "$empty" &&
      install -o root -g $group -m 0664 "$table" "$other/rcrdlsta" || exit 1
    cp "$other/rcrdlsta" "$work/other.before"
    # The launcher refuses both, as the player may write neither.
    prefix=$work/suid/prefix
    cmake --install "$bin" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
    chgrp $group "$prefix/games/quadron" && chmod 2755 "$prefix/games/quadron" || exit 1
    mkdir -m 0777 "$work/start"
    launch() {
      (cd "$work/start" && as_user $bob $bob - env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$work/start" \
        PATH="/usr/bin:/bin" QUADRON_TABLE_DIR="$1" "$prefix/games/quadron-launcher") >/dev/null 2>"$work/stderr"
    }
    launch "$other"
    code=$?
    [ "$code" -eq 1 ] && grep -q "^quadron-launcher: the result table $other/rcrdlsta cannot be written" "$work/stderr" ||
      fail "the launcher did not refuse $other: exit code $code"
    launch "$empty"
    code=$?
    [ "$code" -eq 1 ] && grep -q "^quadron-launcher: no result table can be made in $empty" "$work/stderr" ||
      fail "the launcher did not refuse $empty: exit code $code"
    # The shared directory it does start the game in (which says it has no display).
    launch "$dir"
    code=$?
    [ "$code" -eq 1 ] && grep -q 'graphics not initialized' "$work/stderr" && ! grep -q '^quadron-launcher' "$work/stderr" ||
      fail "the launcher did not start the game in the shared directory: exit code $code"
    # The program itself, started there as the launcher would start it, writes nothing:
    # not the table there, and no new one.
    play "$other" bob $bob
    told "Permission denied"
    cmp -s "$other/rcrdlsta" "$work/other.before" || fail "the run changed $other/rcrdlsta"
    play "$empty" bob $bob
    told "Permission denied"
    [ -z "$(ls -A "$empty")" ] || fail "the run made $(ls -A "$empty") in $empty"
    expect_shared "after the runs elsewhere" ann
    ;;
  fixed-path-*)
    kind=${case_name#fixed-path-}
    set_up_shared
    play "$dir" zed $ann
    cp "$table" "$work/table"
    rm "$table"
    # Another file of the group's, which the group's right could write.
    scores=$(dirname "$dir")/scores
    install -o root -g $group -m 0664 "$work/table" "$scores" || exit 1
    reason="Permission denied"
    case $kind in
      link) ln -s "$scores" "$table" ;;
      hard-link)
        # In a directory that only root may write, where the player's run takes a file
        # with a second name as any other.
        chmod 0755 "$dir" && ln "$scores" "$table"
        ;;
      player-owned) install -o $bob -g $group -m 0664 "$work/table" "$table" ;;
      executable) install -o root -g $group -m 0774 "$work/table" "$table" ;;
      fifo)
        mkfifo -m 0664 "$table" && chgrp $group "$table"
        reason="it is not a regular file"
        ;;
      directory)
        install -d -o root -g $group -m 2775 "$table"
        reason="Is a directory"
        ;;
      missing) ;;
      *) fail "unknown kind" ;;
    esac
    [ -e "$table" ] && ls -ldn "$table" >"$work/fixed.before"
    cp "$scores" "$work/scores.before"
    play "$dir" ann $ann
    told "$reason"
    cmp -s "$scores" "$work/scores.before" || fail "the group's other file was written"
    if [ -e "$table" ]; then
      [ "$(ls -ldn "$table")" = "$(cat "$work/fixed.before")" ] || fail "the fixed path changed: $(ls -ldn "$table")"
      if [ -f "$table" ]; then cmp -s "$table" "$work/table" || fail "the table at the fixed path was written"; fi
    else
      [ "$kind" = missing ] || fail "the fixed path is gone"
      [ -z "$(ls -A "$dir")" ] || fail "a table was made: $(ls -A "$dir")"
    fi
    ;;
  group-members)
    # A program without the set-group-ID bit (an administrator's choice), and players
    # who are members of the group: they write the table with their own rights, through
    # the launcher with QUADRON_TABLE_DIR, and a player outside the group is refused,
    # with a notification. The program is the headless runner standing in for the
    # window's: the same game and the same result file, two games each.
    set_up_shared
    prefix=$work/suid/prefix
    cmake --install "$bin" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
    cat >"$prefix/games/quadron" <<STANDIN
#!/bin/sh
exec "$plain" "$work/shots/\$(id -u).png" 6 0:key:13 "0:text:\$QUADRON_TEST_PLAYER" 0:key:13 \
  1.2:key:32 1.3:key:120 2.6:key:32 2.7:key:32 2.8:key:120 4.0:key:32
STANDIN
    mkdir -m 0777 "$work/stub" "$work/start"
    cat >"$work/stub/notify-send" <<'STUB'
#!/bin/sh
{ printf '%s\n' "$@"; echo --end--; } >>"${0%/*}/notified"
STUB
    chmod 0755 "$work/stub/notify-send"
    # launch UID NAME GROUPS: a run through the launcher, as the menu starts it.
    launch() {
      local uid=$1 name=$2 groups=$3 home=$work/home-$2
      mkdir -m 0700 "$home" && chown "$uid:$uid" "$home" || exit 1
      rm -f "$work/stub/notified"
      (cd "$work/start" && as_user "$uid" "$uid" "$groups" env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY \
        PATH="$work/stub:$PATH" HOME="$home" QUADRON_TABLE_DIR="$dir" QUADRON_TEST_PLAYER="$name" \
        "$prefix/games/quadron-launcher") >"$work/stdout" 2>"$work/stderr"
    }
    for player in "$ann ann" "$bob bob"; do
      read -r uid name <<<"$player"
      launch "$uid" "$name" "$group" || fail "$name's run through the launcher failed"
      [ "$(cat "$work/stdout")" = stopped ] || fail "$name's run ended early: $(cat "$work/stdout")"
      quiet "$name's run"
      [ -z "$(ls -A "$work/home-$name")" ] || fail "$name's home holds $(ls -A "$work/home-$name")"
      [ -e "$work/stub/notified" ] && fail "a notification for $name's game: $(cat "$work/stub/notified")"
    done
    expect_shared "after both members" ann bob
    [ -z "$(ls -A "$work/start")" ] || fail "the starting directory holds $(ls -A "$work/start")"
    cp "$table" "$work/table.before"
    launch 64003 amy -
    code=$?
    [ "$code" -eq 1 ] || fail "a player outside the group: exit code $code, expected 1"
    grep -q "^quadron-launcher: the result table $table cannot be written" "$work/stderr" ||
      fail "a player outside the group was not told why: $(cat "$work/stderr")"
    grep -qx "QUADRON was not started" "$work/stub/notified" 2>/dev/null || fail "a player outside the group got no notification"
    cmp -s "$table" "$work/table.before" || fail "the outsider's refused run changed the table"
    expect_shared "after the refused player" ann bob
    ;;
  cannot-give-up)
    command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null || skip "strace may not trace here"
    set_up_shared
    # Root starting it: the group changes and is given up, root stays root. Under the
    # tracer, which may trace set-group-ID programs as root does, the call fails, or
    # does nothing and says it succeeded.
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
    expected="QUADRON: the rights the program was started with (set-group-ID) could not be given up: Operation not permitted"
    for injection in error=EPERM retval=0; do
      (cd "$dir" && strace -o "$work/trace" -e trace=setresgid -e inject=setresgid:$injection \
        "$runner" /dev/null 3 0:key:13 0:text:ann 0:key:13 1.2:key:32 1.3:key:120 >"$work/stdout" 2>"$work/stderr")
      code=$?
      [ "$code" -eq 1 ] || fail "with setresgid $injection: exit code $code, expected 1"
      [ "$(cat "$work/stderr")" = "$expected" ] || fail "with setresgid $injection the run said \"$(cat "$work/stderr")\""
      [ -s "$work/stdout" ] && fail "with setresgid $injection the game ran: $(cat "$work/stdout")"
      [ "$(stat -c %s "$table")" = 0 ] || fail "with setresgid $injection the table was written"
    done
    # Without the injection, the same run under the tracer plays.
    (cd "$dir" && strace -o "$work/trace" -e trace=setresgid \
      "$runner" /dev/null 3 0:key:13 0:text:ann 0:key:13 1.2:key:32 1.3:key:120 >"$work/stdout" 2>"$work/stderr") ||
      fail "the run under the tracer failed"
    grep -q '^setresgid(0, 0, 0) *= 0$' "$work/trace" || fail "the group was not given up: $(cat "$work/trace")"
    has_result "$table" ann || fail "the run under the tracer did not save"
    ;;
  launcher-window)
    for tool in Xvfb xdotool import convert strace mandoc col xprop; do
      command -v "$tool" >/dev/null 2>&1 || skip "no $tool"
    done
    # make install's files, under a prefix of the namespace's own file system.
    prefix=$work/suid/prefix
    cmake --install "$bin" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
    program=$prefix/games/quadron
    # The manual page's commands, with the test's group and prefix.
    mandoc -T utf8 "$bin/packaging/quadron.6" | col -bx | sed -n '/^A TABLE FOR ALL PLAYERS/,/^[A-Z]/p' |
      sed -n 's/^ *\(\(chgrp\|chmod\|install\) .*\)$/\1/p' >"$work/commands"
    [ "$(wc -l <"$work/commands")" -eq 4 ] || fail "the page does not give the four commands: $(cat "$work/commands")"
    mkdir -p "$(dirname "$dir")"
    while read -r -a words; do
      words=("${words[@]//\/usr\/local\/games\/quadron/$program}")
      words=("${words[@]/#games/$group}")
      "${words[@]}" || fail "the page's command failed: ${words[*]}"
    done <"$work/commands"
    [ "$(stat -c '%u:%g %a' "$program")" = "0:$group 2755" ] || fail "the page's commands made the program $(stat -c '%u:%g %a' "$program")"
    [ "$(stat -c '%u:%g %a' "$dir")" = "0:$group 2775" ] && [ "$(stat -c '%u:%g %a %s' "$table")" = "0:$group 664 0" ] ||
      fail "the page's commands made $(stat -c '%n %u:%g %a %s' "$dir" "$table")"
    entry=$prefix/share/applications/quadron.desktop
    /usr/bin/python3 "$here/desktop_exec.py" "$entry" >"$work/exec" || fail "no command in $entry"
    mapfile -t command <"$work/exec"
    shared_window_game $ann ann "$work/trace"
    shared_window_game $bob bob
    expect_shared "after both games" ann bob
    cannot_write $ann
    cannot_write $bob
    # The trace of ann's program, from its start: until the group is given up it
    # touches nothing but the dynamic loader's files, the libraries and the table by its
    # fixed path (no socket, no display, no font, no file the environment names);
    # then it never opens the table by a name again, and writes it through the
    # descriptor opened then.
    awk -v program="$program" '
      !pid && index($0, "execve(\"" program "\"") && / = 0$/ { pid = $1 }
      pid && $1 == pid' "$work/trace" >"$work/program.trace"
    [ -s "$work/program.trace" ] || fail "the trace does not show the program"
    awk '/setresgid\(/ { exit } NR > 1' "$work/program.trace" >"$work/before"
    grep -qF "openat(AT_FDCWD, \"$table\", O_RDWR|O_NOCTTY|O_NONBLOCK|O_NOFOLLOW|O_CLOEXEC) = " "$work/before" ||
      fail "the table was not opened by its fixed path with O_NOFOLLOW before the group was given up"
    grep -E '(socket|connect)\(' "$work/before" && fail "a socket before the group was given up"
    sed -n 's/^[0-9]\+ \+[a-z0-9_]\+([^"]*"\([^"]*\)".*/\1/p' "$work/before" |
      grep -vE "^(|/etc/ld\\.so\\.(cache|preload)|/etc/suid-debug|/(usr/)?lib(32|64|x32)?/.*|$table)\$" &&
      fail "these were looked at before the group was given up"
    grep -q "setresgid($ann, $ann, $ann) *= 0" "$work/program.trace" || fail "the trace does not show the group given up"
    sed '1,/setresgid(/d' "$work/program.trace" >"$work/after"
    grep -E '(open|openat|creat)\([^"]*"[^"]*rcrdlsta"' "$work/after" && fail "the table was opened again by its name"
    # (A call that another thread's cut in two shows its arguments on its first line.)
    grep -qE '^[0-9]+ +pwrite64\([0-9]+, .*, 189, 0(\) = 189| <unfinished \.\.\.>)$' "$work/after" ||
      fail "the trace shows no save of the table"
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "ok ($case_name)"
