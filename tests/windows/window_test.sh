#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows edition under Wine, each case in a private X server and a private Wine
# prefix.
#   window_test.sh CASE
# CASE: title | results | keys | alt-keys | scaled-2 | scaled-3 | resize |
#       full-screen-no-wm | full-screen-wm | close-HOW-PHASE | installer | installer-pages |
#       installed-table | installed-folder-gone | table-folder-refused | notice-no-stderr |
#       package | versions | controller-game | controller-none | controller-title
#   HOW: window | alt-f4 | logoff (the window's close request, Alt+F4, or the session
#        ending, by end_session.c beside this script: built with MinGW-w64's gcc)
#   PHASE: title | name | game | results
# The cases of the installer and the program started from its shortcut ask the desktop
# within Wine through desktop_probe.c beside this script (built the same way): the
# shortcut started as Explorer starts it, the pages' and message boxes' texts, their
# buttons, the version resources. The controller cases put a stand-in XInput in the
# prefix's system folder, driven by a file of states (tests/windows/xinput_stand_in.cpp,
# built with the Windows edition). The cases it shares with the Linux window are
# tests/support/window_cases.sh's.
# QUADRON_WINDOWS_BUILD names the Windows build (quadron.exe and the installer),
# QUADRON_SNAPSHOT the headless snapshot tool; QUADRON_WINE the Wine loader
# (/usr/lib/wine/wine64 unless given). QUADRON_WINE_TEMPLATE, when given, is a folder
# where a prefix made once is kept for the cases to copy: making one takes Wine some
# seconds, copying it a fraction of one.
# Exits with 77 (skipped) when Wine, Xvfb or the Windows build is missing.
set -u
set -m  # background jobs keep the default action for SIGINT, as under a terminal
case_name=${1:?case}
windows_build=${QUADRON_WINDOWS_BUILD:?}
snapshot=${QUADRON_SNAPSHOT:?}
wine=${QUADRON_WINE:-/usr/lib/wine/wine64}
template=${QUADRON_WINE_TEMPLATE:-}
here=$(cd "$(dirname "$0")" && pwd)
exe=$windows_build/quadron.exe
setup_exe=$(ls "$windows_build"/quadron-*-setup.exe 2>/dev/null | head -n 1)
# The release the build is of, as the installer's name gives it.
version=${setup_exe##*/quadron-}
version=${version%-setup.exe}
licence=$here/../../LICENSE

skip() { echo "SKIP ($case_name): $*"; exit 77; }
[ -x "$wine" ] || skip "no Wine at $wine"
command -v Xvfb >/dev/null || skip "no Xvfb"
[ -f "$exe" ] || skip "no Windows build at $windows_build (make windows)"
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || skip "no wineserver beside $wine"

# The scratch folder lies beside the template, so that the prefix's system files can be
# hard links to the template's.
if [ -n "$template" ]; then
  mkdir -p "$(dirname "$template")/cases" || exit 1
  work=$(mktemp -d "$(dirname "$template")/cases/$case_name.XXXXXX")
else
  work=$(mktemp -d)
fi
xpid="" gpid="" wid="" wmpid=""
run_dir=$work/run
exit_wait=20
mkdir -p "$run_dir" "$work/home"
export WINEPREFIX=$work/prefix WINEDEBUG=-all HOME=$work/home
# No Mono or Gecko to install, and no desktop menu entries for the shortcuts made.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WINELOADER WINESERVER

cleanup() {
  set +m  # no notices of the jobs ended here
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
  # Every process of the private prefix, the program's and Wine's own, then its server.
  [ -d "$WINEPREFIX" ] && { "$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null; }
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside (ctest's timeout), the case still takes its X server and Wine's
# processes with it: they run in process groups of their own.
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
# QUADRON_TEST_KEEP, when given, is a folder where a failing case leaves its pictures.
fail() {
  echo "FAIL ($case_name): $*"
  [ -s "$work/stderr" ] && echo "stderr: $(cat "$work/stderr")"
  if [ -n "${QUADRON_TEST_KEEP:-}" ]; then
    mkdir -p "$QUADRON_TEST_KEEP/$case_name" && cp "$work"/*.png "$QUADRON_TEST_KEEP/$case_name/" 2>/dev/null
  fi
  exit 1
}

source "$here/../support/x_server.sh" || exit 1
source "$here/../support/window_cases.sh" || exit 1

# ---- The Wine prefix ----

# A new prefix in $1 with nothing of the player's home in it: its shell folders are
# folders of its own rather than links to the home's.
make_prefix() {
  env -u DISPLAY WINEPREFIX="$1" "$wine" wineboot -i >/dev/null 2>&1 || return 1
  WINEPREFIX="$1" "$wineserver" -w
  local folder
  for folder in "$1"/drive_c/users/*/*; do
    if [ -L "$folder" ]; then rm -f "$folder" && mkdir "$folder" || return 1; fi
  done
  [ -d "$1/drive_c/windows/system32" ]
}

# What a template was made with: Wine brings a prefix up to date whenever its wine.inf
# changes, and a template from another Wine is made again.
wine_stamp() {
  echo "$("$wine" --version 2>/dev/null) $(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null)"
}

# The case's prefix: a copy of the template (made first, by whichever case comes
# first), or a new one of its own.
prepare_prefix() {
  if [ -z "$template" ]; then
    make_prefix "$WINEPREFIX" || fail "Wine could not make a prefix"
    return
  fi
  local stamp
  stamp=$(wine_stamp)
  exec 8>"$template.lock"
  flock 8
  if [ "$(cat "$template/made-with" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$template" "$template.new"
    mkdir -p "$template.new/home" || fail "cannot make $template.new"
    # (Wine's server, which outlives wineboot a little, is not to hold the lock.)
    HOME=$template.new/home make_prefix "$template.new/prefix" 8>&- || fail "Wine could not make the template prefix"
    echo "$stamp" >"$template.new/made-with"
    mv "$template.new" "$template" || fail "cannot put the template in place"
  fi
  # The system's libraries, which nothing writes once the prefix is made, as hard
  # links; the rest copied.
  copy_tree() {
    local entry
    mkdir -p "$2" || return 1
    for entry in "$1"/* "$1"/.[!.]*; do
      [ -e "$entry" ] || [ -L "$entry" ] || continue
      case "${entry#"$template/prefix/"}" in
        drive_c | drive_c/windows) copy_tree "$entry" "$2/$(basename "$entry")" ;;
        drive_c/windows/system32 | drive_c/windows/syswow64 | drive_c/windows/winsxs)
          # (On another file system, a copy: what links were made go first, lest the
          # copy write through them into the template.)
          cp -a --link "$entry" "$2/" 2>/dev/null || { rm -rf "$2/${entry##*/}" && cp -a "$entry" "$2/"; } ;;
        *) cp -a "$entry" "$2/" ;;
      esac || return 1
    done
  }
  copy_tree "$template/prefix" "$WINEPREFIX" || fail "cannot copy the template prefix"
  exec 8>&-
}

# A Windows folder (C:\...) of the prefix as a path here.
unix_path() {
  local path=${1#[Cc]:}
  path=${path//\\//}
  echo "$WINEPREFIX/drive_c$path"
}

# The value of a Windows environment variable of the prefix, such as APPDATA.
windows_variable() {
  "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r' | tail -n 1
}

# ---- The program ----

# Starts the program in $run_dir (or the folder $1), as a command line starts it, with
# the arguments after $1.
launch() {
  local folder=${1:-$run_dir}
  shift || true
  (cd "$folder" && exec "$wine" "$exe" "$@") >/dev/null 2>"$work/stderr" &
  gpid=$!
}

# The ways of closing the program of this edition's own: Alt+F4, and the session's end
# (end_session.c beside this script, built by prepare_close: Wine's own wineboot -e
# ends a program that has not answered within 5 s, which a save flushed to a disk
# under load can take, and the session's end here waits).
prepare_close() {
  [ "$1" = logoff ] || return 0
  command -v x86_64-w64-mingw32-gcc >/dev/null || skip "no x86_64-w64-mingw32-gcc"
  x86_64-w64-mingw32-gcc -O2 -Wall -o "$work/end_session.exe" "$here/end_session.c" ||
    fail "end_session.c did not build"
}
close_by() {
  case "$1" in
    alt-f4) keys alt+F4 ;;
    logoff)
      "$wine" "$work/end_session.exe" >"$work/end_session.out" 2>&1 ||
        fail "the session did not end: end_session gave $? $(tr -d '\r' <"$work/end_session.out")" ;;
    *) fail "unknown way to close: $1" ;;
  esac
}

# ---- The desktop, asked from within Wine ----

# Runs its arguments every 0.2 s until they succeed, for up to $1 seconds: for what
# takes a start of Wine each time, which eventually's count of tries would stretch.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# desktop_probe.c, built into the case's folder once.
build_probe() {
  command -v x86_64-w64-mingw32-gcc >/dev/null || skip "no x86_64-w64-mingw32-gcc"
  [ -x "$work/desktop_probe.exe" ] ||
    x86_64-w64-mingw32-gcc -O2 -Wall -o "$work/desktop_probe.exe" "$here/desktop_probe.c" -lversion ||
    fail "desktop_probe.c did not build"
}
# What the probe says, without the carriage returns of Windows' line ends; its exit code.
probe() {
  local said code
  said=$("$wine" "$work/desktop_probe.exe" "$@" 2>/dev/null)
  code=$?
  printf '%s\n' "${said//$'\r'/}"
  return $code
}

# Whether the top-level window of class $1 ("*": any) titled $2 shows each text given
# after them within one of its lines; what it shows is left in $work/page.
window_shows() {
  local class=$1 title=$2 text
  shift 2
  probe texts "$class" "$title" >"$work/page" || return 1
  for text; do grep -qF -- "$text" "$work/page" || return 1; done
}
window_gone() { ! probe texts "$1" "$2" >/dev/null; }
# Clicks the button $3 of that window.
press() {
  probe press "$1" "$2" "$3" >/dev/null || fail "no button '$3' to press in '$2': $(cat "$work/page" 2>/dev/null)"
}

# ---- A controller, through the stand-in XInput ----

stand_in=$windows_build/tests/xinput1_4.dll
device_change=$windows_build/tests/device_change.exe
pad=$work/pad
pad_sequence=0
# XInput's bits of the buttons the program takes.
declare -A pad_bits=([up]=1 [down]=2 [left]=4 [right]=8 [start]=16 [back]=32 [a]=4096 [b]=8192)

# The stand-in in the prefix's system folder as $1.dll, where the program looks for
# XInput, in the place of Wine's own; and the folder of its states.
use_stand_in() {
  local name=${1:-xinput1_4} system=$WINEPREFIX/drive_c/windows/system32
  [ -f "$stand_in" ] && [ -f "$device_change" ] || skip "no stand-in XInput in $windows_build/tests (make windows)"
  # (The prefix's system files may be links to the template's: the link goes, not the file.)
  rm -f "$system/$name.dll" && cp "$stand_in" "$system/$name.dll" || fail "cannot put the stand-in XInput in place"
  mkdir -p "$pad" || fail "cannot make $pad"
  export QUADRON_XINPUT_FOLDER="Z:${pad//\//\\}"
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$name=n"
}

# The controller's next state: CONNECTED BUTTONS [X Y] (XInput's stick, y upwards).
pad_write() {
  pad_sequence=$((pad_sequence + 1))
  echo "$pad_sequence $1 $2 ${3:-0} ${4:-0}" >"$pad/state.new" && mv "$pad/state.new" "$pad/state" ||
    fail "cannot write the controller's state"
}
pad_read() { [ "$(cat "$pad/seen" 2>/dev/null)" = "$pad_sequence" ]; }
# The controller's next state, once the program has read it.
pad_state() {
  pad_write "$@"
  eventually pad_read || fail "the program did not read the controller's state $*"
}
# Each button named (up down left right a b start back) pressed and let go.
pad_press() {
  local button
  for button in "$@"; do
    pad_state 1 "${pad_bits[$button]}"
    pad_state 1 0
  done
}
# The button named pressed, and held: the program may end on it, and read nothing more.
last_press() { pad_state 1 "${pad_bits[$1]}"; }
# The left stick pushed to X Y and back.
push_stick() {
  pad_state 1 0 "$1" "$2"
  pad_state 1 0
}
# Tells the program that a device came or went, as Windows does.
devices_changed() {
  "$wine" "$device_change" >"$work/device_change.out" 2>&1 ||
    fail "the device change was not told: $(tr -d '\r' <"$work/device_change.out")"
}
# How often the program asked the stand-in about its controller while there was none.
empty_looks() { cat "$pad/empty" 2>/dev/null || echo 0; }
empty_looks_past() { [ "$(empty_looks)" -gt "$1" ]; }

# ---- The installer ----

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QUADRON'
registry_value() {
  "$wine" reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
has_uninstall_key() { "$wine" reg query "$uninstall_key" >/dev/null 2>&1; }

# Installs silently, and checks the installation.
install_quietly() {
  [ -n "$setup_exe" ] || fail "no installer in $windows_build"
  "$wine" "$setup_exe" /S >"$work/setup.out" 2>&1 || fail "the installer ended with code $?"
  check_installation
}

# Checks what the installer put in place, and sets the folders: installed (the
# program's), appdata (%APPDATA%\QUADRON) and shortcut (the Start menu's .lnk), as
# paths here, and installed_windows, appdata_windows and shortcut_windows as Windows
# names them.
check_installation() {
  local windows_appdata windows_localappdata
  windows_appdata=$(windows_variable APPDATA)
  windows_localappdata=$(windows_variable LOCALAPPDATA)
  [ -n "$windows_appdata" ] && [ -n "$windows_localappdata" ] || fail "no %APPDATA% or %LOCALAPPDATA% in the prefix"
  installed_windows="$windows_localappdata\\Programs\\QUADRON"
  installed=$(unix_path "$installed_windows")
  appdata_windows="$windows_appdata\\QUADRON"
  appdata=$(unix_path "$appdata_windows")
  shortcut_windows="$windows_appdata\\Microsoft\\Windows\\Start Menu\\Programs\\QUADRON.lnk"
  shortcut=$(unix_path "$shortcut_windows")
  for file in quadron.exe README.txt LICENSE.txt uninstall.exe; do
    [ -f "$installed/$file" ] || fail "the installer put no $file in $installed: $(cat "$work/setup.out")"
  done
  for file in quadron.exe README.txt LICENSE.txt; do
    cmp -s "$installed/$file" "$windows_build/$file" || fail "the installed $file is not the one built"
  done
  [ -f "$shortcut" ] || fail "no Start menu shortcut $shortcut"
  [ -d "$appdata" ] || fail "no folder $appdata for the results"
  local name want
  while read -r name want; do
    [ "$(registry_value "$name")" = "$want" ] ||
      fail "uninstall entry $name is '$(registry_value "$name")', not '$want'"
  done <<EOF
DisplayName QUADRON
InstallLocation $installed_windows
UninstallString "$installed_windows\\uninstall.exe"
QuietUninstallString "$installed_windows\\uninstall.exe" /S
DisplayIcon $installed_windows\\quadron.exe
EOF
}

# Starts the installed program as the Start menu shortcut starts it (through the shell,
# with no standard handles: no standard error), and finds its window and its process,
# whose folder is checked to be %APPDATA%\QUADRON.
start_from_shortcut() {
  title_picture
  build_probe
  probe start "$shortcut_windows" >"$work/start.out" || fail "the shortcut did not start: $(cat "$work/start.out")"
  gpid=""
  for _ in $(seq 400); do
    wid=$(xdotool search --name '^QUADRON$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    sleep 0.05
  done
  [ -n "$wid" ] || fail "no window appeared from the shortcut"
  eventually shows_title || fail "the window does not show the title"
  # The window's process (Wine names it in _NET_WM_PID), started by Wine's start, not
  # by this script: it is followed by its /proc entry.
  program_pid=$(xprop -id "$wid" _NET_WM_PID 2>/dev/null | awk '{print $NF}')
  [ -n "$program_pid" ] && [ -d "/proc/$program_pid" ] || fail "no process for the window"
  [ -d "$appdata" ] || fail "the program started from the shortcut made no $appdata"
}

# Whether the process started from the shortcut has ended (a process ended whose
# parent has gone may stay a zombie here, with no parent to collect it).
shortcut_program_ended() {
  [ ! -d "/proc/$program_pid" ] || [ "$(awk '{print $3}' "/proc/$program_pid/stat" 2>/dev/null)" = Z ]
}

# What is on drive C:, as paths from it, one a line, but for the temporary folders (where
# an uninstaller leaves its copy of itself until the next start of the system).
drive_listing() {
  (cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -path './users/*/AppData/Local/Temp' -prune \
    -o -path './windows/temp' -prune -o -print | LC_ALL=C sort)
}

# Removes the installation silently: the uninstaller copies itself away and returns at
# once, and what it removes goes while it runs on.
uninstall_quietly() {
  "$wine" "$installed_windows\\uninstall.exe" /S >"$work/uninstall.out" 2>&1 || fail "the uninstaller ended with code $?"
  uninstalled() { [ ! -e "$installed" ] && [ ! -e "$shortcut" ] && ! has_uninstall_key; }
  eventually uninstalled ||
    fail "after the uninstaller: $(ls -A "$installed" 2>/dev/null | tr '\n' ' ')$( [ -e "$shortcut" ] && echo " the shortcut")$(has_uninstall_key && echo " the uninstall entry")"
}

# ---- The cases ----

[ -n "$setup_exe" ] || [ "${case_name#install}" = "$case_name" ] || fail "no installer in $windows_build"
prepare_prefix
# The prefix's server for the whole case: left to itself it ends a few seconds after
# its last program, and a program started just then (on a loaded machine, where the gap
# between two programs of a case grows) would meet a server on its way out.
"$wineserver" -p || fail "Wine's server did not start"

case "$case_name" in
  table-folder-refused)
    # A folder for the table that cannot be made: one line says so, and the game keeps
    # its table in the folder it was started in.
    start_x
    start_game "$run_dir" --table-folder 'C:\no such folder\QUADRON'
    told() { grep -q 'QUADRON: the folder for the result table could not be used' "$work/stderr"; }
    eventually told || fail "nothing said of the folder: $(cat "$work/stderr")"
    start_first_game
    hard_drop
    keys Escape
    check_anns_record
    eventually shows_table || fail "no result table after the game"
    keys Escape
    expect_exit "$exit_wait" 0
    [ "$(grep -c . "$work/stderr")" = 1 ] || fail "not one line on standard error: $(cat "$work/stderr")"
    ;;
  installer)
    # The installer, silent: the program, its README and its uninstaller in the
    # player's programs folder, the Start menu shortcut, the folder for the results and
    # the uninstall entry. The shortcut names that folder for the table. The
    # uninstaller removes all it installed and leaves the folder of the results.
    start_x
    drive_listing >"$work/before"
    install_quietly
    start_from_shortcut
    keys Escape
    eventually shortcut_program_ended || fail "Esc did not end the program started from the shortcut"
    touch "$appdata/kept"
    uninstall_quietly
    [ -f "$appdata/kept" ] || fail "the uninstaller removed the folder of the results"
    # Nothing else is left on the drive but the folder of the results (and the player's
    # programs folder it made, which other programs share), and nothing is gone.
    drive_listing >"$work/after"
    appdata_here=.${appdata#"$WINEPREFIX/drive_c"}
    left=$(LC_ALL=C comm -13 "$work/before" "$work/after" |
      grep -v -x -F -e "$appdata_here" -e "$(dirname ".${installed#"$WINEPREFIX/drive_c"}")" |
      grep -v -F "$appdata_here/")
    [ -z "$left" ] || fail "the uninstaller left $(echo "$left" | tr '\n' ' ')"
    gone=$(LC_ALL=C comm -23 "$work/before" "$work/after")
    [ -z "$gone" ] || fail "the installation removed $(echo "$gone" | tr '\n' ' ')"
    # Installed again and removed while the folder of the results holds nothing (no
    # table): that folder, which the installer made, goes too.
    rm -f "$appdata/kept"
    install_quietly
    uninstall_quietly
    eventually test ! -e "$appdata" || fail "the uninstaller left the empty folder $appdata"
    ;;
  installer-pages)
    # The installer as a player sees it: a welcome, the licence, the folder, the install
    # and a finish, each naming the version; then the uninstaller, which keeps the
    # player's table and says on its last page where it is.
    start_x
    build_probe
    setup_title="QUADRON $version Setup"
    "$wine" "$setup_exe" >"$work/setup.out" 2>&1 &
    setup_pid=$!
    within 60 window_shows '*' "$setup_title" "Welcome to QUADRON $version Setup" "falling-block puzzle game" ||
      fail "no welcome page naming QUADRON $version: $(cat "$work/page")"
    press '*' "$setup_title" "Next >"
    # The licence page holds the whole licence, line for line.
    mapfile -t licence_lines < <(grep . "$licence")
    within 30 window_shows '*' "$setup_title" "License Agreement" "${licence_lines[@]}" ||
      fail "no licence page with the whole of LICENSE: $(cat "$work/page")"
    press '*' "$setup_title" "I Agree"
    within 30 window_shows '*' "$setup_title" "Choose Install Location" || fail "no page for the folder: $(cat "$work/page")"
    press '*' "$setup_title" "Install"
    within 60 window_shows '*' "$setup_title" "Completing QUADRON $version Setup" "QUADRON $version has been installed" ||
      fail "no finish page naming QUADRON $version: $(cat "$work/page")"
    press '*' "$setup_title" "Finish"
    within 30 window_gone '*' "$setup_title" || fail "the installer's window stays after Finish"
    # (Until the installer has ended, its folder is the one it installed into, which the
    # uninstaller could not remove.)
    setup_ended() { ! kill -0 "$setup_pid" 2>/dev/null; }
    eventually setup_ended || fail "the installer did not end after Finish"
    wait "$setup_pid" || fail "the installer ended with code $?"
    check_installation
    # A table in the folder of the results: the uninstaller keeps it, and its last page
    # says where it is.
    printf 'a table\n' >"$appdata/rcrdlsta"
    uninstall_title="QUADRON $version Uninstall"
    "$wine" "$installed_windows\\uninstall.exe" >"$work/uninstall.out" 2>&1 || fail "the uninstaller ended with code $?"
    within 60 window_shows '*' "$uninstall_title" "Uninstall QUADRON $version" || fail "no uninstaller's page: $(cat "$work/page")"
    press '*' "$uninstall_title" "Uninstall"
    within 60 window_shows '*' "$uninstall_title" "Completing QUADRON $version Uninstall" "$appdata_windows\\rcrdlsta" ||
      fail "the uninstaller's last page does not say where the table is: $(cat "$work/page")"
    press '*' "$uninstall_title" "Finish"
    within 30 window_gone '*' "$uninstall_title" || fail "the uninstaller's window stays after Finish"
    [ "$(cat "$appdata/rcrdlsta")" = "a table" ] || fail "the uninstaller did not keep the table"
    [ "$(ls -A "$appdata")" = rcrdlsta ] || fail "beside the table: $(ls -A "$appdata")"
    eventually test ! -e "$installed" || fail "the uninstaller left $(ls -A "$installed")"
    ;;
  notice-no-stderr)
    # Started as the Start menu's shortcut starts it, without standard error, with a
    # table that has the read-only attribute: that it cannot be saved is told when the
    # first result screen reads it, in a message box with its reason, found here by its
    # window and closed; the game goes on with its result in memory, shown on the
    # table, and the table on disk stays as it was.
    start_x
    install_quietly
    mkdir "$work/table-run"
    (cd "$work/table-run" && "$snapshot" "$work/table.png" 1 0:key:13 >/dev/null) && [ -s "$work/table-run/rcrdlsta" ] ||
      fail "the headless run made no table"
    cp "$work/table-run/rcrdlsta" "$appdata/rcrdlsta"
    "$wine" attrib +r "$appdata_windows\\rcrdlsta" >/dev/null 2>&1
    [ "$(stat -c %a "$appdata/rcrdlsta")" = 444 ] || fail "the table did not get the read-only attribute"
    cp "$appdata/rcrdlsta" "$work/table.before"
    start_from_shortcut
    keys Return
    within 30 window_shows '#32770' QUADRON "QUADRON: the result table rcrdlsta could not be saved: " ||
      fail "no message box told that the table cannot be saved"
    reason=$(sed -n 's/^QUADRON: the result table rcrdlsta could not be saved: //p' "$work/page")
    [ -n "$reason" ] || fail "the message box gives no reason: $(cat "$work/page")"
    echo "the message box: $(grep -F 'could not be saved' "$work/page")"
    press '#32770' QUADRON OK
    within 30 window_gone '#32770' QUADRON || fail "the message box stays after OK"
    eventually shows_table || fail "no result table after the message box"
    type_text ann
    keys Return
    eventually shows_well || fail "no well after the name"
    hard_drop
    keys Escape
    eventually first_row_highlighted || fail "ann's result is not on the table after the failed save"
    keys Escape
    eventually shortcut_program_ended || fail "Esc did not end the program"
    cmp -s "$appdata/rcrdlsta" "$work/table.before" || fail "the read-only table was changed"
    [ "$(stat -c %a "$appdata/rcrdlsta")" = 444 ] || fail "the table lost its read-only attribute"
    ;;
  package)
    # What a player downloads: the zip holds the program, README.txt and LICENSE.txt;
    # the program is stripped of its debugging information and its symbols, which the
    # build's debug copy keeps, with the same code; README.txt and LICENSE.txt have
    # Windows' line ends, LICENSE.txt is the licence, and README.txt says how to
    # uninstall and where each edition keeps its table.
    objdump=x86_64-w64-mingw32-objdump objcopy=x86_64-w64-mingw32-objcopy
    command -v "$objdump" >/dev/null && command -v "$objcopy" >/dev/null || skip "no $objdump or $objcopy"
    zip=$(ls "$windows_build"/quadron-*-windows-x64.zip 2>/dev/null | head -n 1)
    [ -f "$zip" ] || fail "no zip in $windows_build"
    /usr/bin/python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); z.extractall(sys.argv[2]); print(" ".join(sorted(z.namelist())))' \
      "$zip" "$work/zip" >"$work/listed" || fail "the zip cannot be read"
    [ "$(cat "$work/listed")" = "LICENSE.txt README.txt quadron.exe" ] || fail "the zip holds $(cat "$work/listed")"
    for file in quadron.exe README.txt LICENSE.txt; do
      cmp -s "$work/zip/$file" "$windows_build/$file" || fail "the zip's $file is not the one built"
    done
    debug=$windows_build/debug/quadron.exe
    "$objdump" -h "$exe" | grep -E ' \.debug_' && fail "quadron.exe has debugging sections"
    "$objdump" -t "$exe" | grep -qx 'no symbols' || fail "quadron.exe has symbols"
    "$objdump" -h "$debug" | grep -q ' \.debug_info ' || fail "the debug copy has no debugging information"
    "$objdump" -t "$debug" | grep -q 'DrawCell' || fail "the debug copy has no symbols"
    "$objcopy" -O binary --only-section=.text "$exe" "$work/text" &&
      "$objcopy" -O binary --only-section=.text "$debug" "$work/debug-text" &&
      cmp -s "$work/text" "$work/debug-text" || fail "the debug copy's code is not quadron.exe's"
    echo "quadron.exe: $(stat -c %s "$exe") bytes; debug/quadron.exe: $(stat -c %s "$debug") bytes"
    for file in README.txt LICENSE.txt; do
      /usr/bin/python3 -c 'import sys; t = open(sys.argv[1], "rb").read(); sys.exit(not (t.endswith(b"\r\n") and t.count(b"\n") == t.count(b"\r\n")))' \
        "$work/zip/$file" || fail "$file has line ends other than CRLF"
    done
    tr -d '\r' <"$work/zip/LICENSE.txt" | cmp -s - "$licence" || fail "LICENSE.txt is not the licence"
    readme=$(tr -d '\r' <"$work/zip/README.txt" | tr -s ' \n' '  ')
    for text in 'LICENSE.txt' 'To uninstall it' 'uninstall.exe' '%APPDATA%\QUADRON\rcrdlsta' \
        'best results in the file rcrdlsta of the folder it is started in'; do
      [[ $readme == *"$text"* ]] || fail "README.txt does not say: $text"
    done
    ;;
  versions)
    # The version resources of the program and of the installer: the release, the
    # product, and the copyright line of the licence with the licence's name.
    build_probe
    copyright=$(grep -m 1 '^Copyright ' "$licence")
    for file in "$exe" "$setup_exe"; do
      probe version "$file" >"$work/version" || fail "no version resource in $file"
      while IFS='=' read -r name want; do
        grep -qxF "$name=$want" "$work/version" || fail "${file##*/}: $name is not '$want': $(grep "^$name=" "$work/version")"
      done <<EOF
Fixed=$version.0
FileVersion=$version
ProductVersion=$version
ProductName=QUADRON
CompanyName=the QUADRON developers
LegalCopyright=$copyright, under the MIT licence
EOF
    done
    probe version "$setup_exe" | grep -qxF "FileDescription=QUADRON $version Setup" || fail "the installer's description"
    probe version "$setup_exe" | grep -qxF "OriginalFilename=${setup_exe##*/}" || fail "the installer's file name"
    ;;
  installed-table | installed-folder-gone)
    # The program started from the shortcut keeps its table in %APPDATA%\QUADRON, and
    # the uninstaller leaves it there as it was; a folder the player removed is made
    # again.
    start_x
    install_quietly
    if [ "$case_name" = installed-folder-gone ]; then
      rm -rf "$appdata"
    fi
    start_from_shortcut
    start_first_game
    hard_drop
    keys Escape
    eventually shows_table || fail "no result table after the game"
    keys Escape
    eventually shortcut_program_ended || fail "Esc did not end the program started from the shortcut"
    check_anns_record "$appdata"
    cp "$appdata/rcrdlsta" "$work/table"
    uninstall_quietly
    cmp -s "$appdata/rcrdlsta" "$work/table" || fail "the uninstaller did not leave the table as it was"
    ;;
  controller-game)
    # A controller alone, plugged in before the start: Start goes on from the title; the
    # name "BA" is picked (up offers A, the stick up makes it B, A takes it; down makes
    # the offer A, right takes it; Start ends the name); in the game the stick and the
    # D-pad move, A turns, B drops and Back ends it, recorded; Back ends the program.
    use_stand_in
    pad_write 1 0
    start_x
    start_game
    eventually pad_read || fail "the program did not read the controller at its start"
    pad_press start
    eventually shows_table || fail "no result table after Start on the title"
    pad_press up
    push_stick 0 20000
    pad_press a down right start
    eventually shows_well || fail "no well after the name"
    check_name_in_game BA
    eventually settled_piece_box || fail "no piece in the well"
    read -r w h x <<<"$box"
    push_stick -20000 0
    eventually piece_box_is "$w $h $((x - 24))" || fail "the stick left: the piece is at $(piece_box), not moved left"
    pad_press right right
    eventually piece_box_is "$w $h $((x + 24))" || fail "right twice: the piece is at $(piece_box), not $w $h $((x + 24))"
    before=$(score_ink)
    pad_press a b
    eventually score_changed_from "$before" || fail "B dropped nothing"
    pad_press back
    eventually file_starts_with 024241 || fail "the first record is not BA's: $(file_bytes 0 21)"
    eventually first_row_highlighted || fail "BA's row is not highlighted on the next table"
    last_press back
    expect_exit "$exit_wait" 0
    ;;
  controller-none)
    # Without any XInput the program starts and plays as ever.
    overrides=$WINEDLLOVERRIDES
    export WINEDLLOVERRIDES="$overrides;xinput1_4,xinput9_1_0="
    start_x
    start_game
    keys Escape
    expect_exit "$exit_wait" 0
    # With XInput and no controller connected, the keys play as ever, and in a game left
    # alone the program asks about the controllers only now and then (every few seconds;
    # at every poll it would be hundreds of times a second).
    export WINEDLLOVERRIDES=$overrides
    use_stand_in
    start_game
    eventually empty_looks_past 0 || fail "the program did not look for a controller at its start"
    start_first_game
    hard_drop
    looks=$(empty_looks)
    sleep 3
    looks=$(($(empty_looks) - looks))
    [ "$looks" -le 4 ] || fail "$looks looks for a controller in 3 s of a game left alone"
    keys Escape
    check_anns_record
    eventually shows_table || fail "no result table after the game"
    keys Escape
    expect_exit "$exit_wait" 0
    ;;
  controller-title)
    # A controller plugged in during the title works at once, through xinput9_1_0.dll
    # where xinput1_4.dll is missing; unplugged and plugged in again, it works again.
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;xinput1_4="
    use_stand_in xinput9_1_0
    start_x
    start_game
    pad_write 1 0
    devices_changed
    eventually pad_read || fail "the program did not look at the controller plugged in"
    pad_press start
    eventually shows_table || fail "no result table after Start on the title"
    # (Read at every poll while connected, the controller is found gone at once; then the
    # name entry sleeps until a key, or until the system tells of a device.)
    looks=$(empty_looks)
    pad_write 0 0
    eventually empty_looks_past "$looks" || fail "the program did not find the controller unplugged"
    pad_write 1 0
    devices_changed
    eventually pad_read || fail "the program did not look at the controller plugged in again"
    last_press back
    expect_exit "$exit_wait" 0
    ;;
  *)
    shared_case "$case_name" || fail "unknown case"
    ;;
esac
echo "ok ($case_name)"
