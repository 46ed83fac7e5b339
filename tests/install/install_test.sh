#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What make install puts in place, the launcher, and the Debian package.
#   install_test.sh CASE
# CASE: version | desktop-entry | metainfo | manual | install-uninstall | home-install |
#       clean-uninstall | launcher | launcher-refuses | launcher-tells | deb | deb-play
# QUADRON_SOURCE_DIR names the source tree, QUADRON_BUILD_DIR the build installed from
# (it has to be built), QUADRON_SNAPSHOT the headless snapshot tool (launcher
# and launcher-tells), QUADRON_VERSION and QUADRON_RELEASE_DATE the release
# the build is of (PROJECT_VERSION and the date in packaging/install.cmake).
# A case whose tools are missing is skipped (exit code 77).
set -u
case_name=${1:?case}
src=${QUADRON_SOURCE_DIR:?}
bin=${QUADRON_BUILD_DIR:?}
work=$(mktemp -d)
xpid="" gpid="" wid=""

cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($case_name): $*"; [ -s "$work/stderr" ] && echo "stderr: $(cat "$work/stderr")"; exit 1; }
skip() { echo "SKIP ($case_name): $*"; exit 77; }
need() { for tool; do command -v "$tool" >/dev/null 2>&1 || skip "no $tool"; done; }

# The make of this test is not the make that may have started ctest.
unset MAKEFLAGS MFLAGS MAKELEVEL

# The files of an install under a prefix, relative to it.
installed_files=(
  games/quadron
  games/quadron-launcher
  share/applications/quadron.desktop
  share/icons/hicolor/16x16/apps/quadron.png
  share/icons/hicolor/24x24/apps/quadron.png
  share/icons/hicolor/32x32/apps/quadron.png
  share/icons/hicolor/48x48/apps/quadron.png
  share/icons/hicolor/64x64/apps/quadron.png
  share/icons/hicolor/128x128/apps/quadron.png
  share/icons/hicolor/256x256/apps/quadron.png
  share/icons/hicolor/scalable/apps/quadron.svg
  share/man/man6/quadron.6
  share/man/man6/quadron-launcher.6
  share/metainfo/invalid.quadron.Quadron.metainfo.xml
)

# Installs the build into DESTDIR $1 (may be empty) and prefix $2 with cmake --install.
install_into() {
  DESTDIR=$1 cmake --install "$bin" --prefix "$2" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install into '$1' '$2' failed"; }
}

# Where make install keeps the copy of its manifest, under a prefix.
manifest_copy=lib/quadron/install_manifest.txt

# The files and the directories under $1, each kind sorted, one a line.
files_of() { (cd "$1" && find . -type f -o -type l | LC_ALL=C sort); }
dirs_of() { (cd "$1" && find . -mindepth 1 -type d | LC_ALL=C sort); }

# Every file and directory under $1 with its type and mode, one a line.
tree_of() {
  (cd "$1" && find . -printf '%y %m %p\n' | LC_ALL=C sort)
}

# The command line of the desktop entry $1's Exec, one word a line.
exec_words() {
  /usr/bin/python3 "$(dirname "$0")/desktop_exec.py" "$1"
}

source "$(dirname "$0")/../support/x_server.sh" || exit 1
source "$(dirname "$0")/../faults/result_table.sh" || exit 1
source "$(dirname "$0")/../support/other_users.sh" || exit 1

# The other players of the cases that play as other users: numeric ids that need not
# exist, so nothing is added to the system; as root, through setpriv.
member1=64001 member2=64002


# Whether this test can play as other users: root, setpriv, and a $work they reach
# (opened up to them here).
can_be_others() {
  [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1 &&
    chmod 0755 "$work" && as_user $member1 $member1 - test -x "$work" 2>/dev/null
}

# A stand-in notify-send in directory $1 that records the arguments of each call in
# $1/notified, one a line, each call ended by a line "--end--"; anyone may run it.
notify_stub() {
  mkdir -p "$1" && chmod 0777 "$1"
  cat >"$1/notify-send" <<'STUB'
#!/bin/sh
{ printf '%s\n' "$@"; echo --end--; } >>"${0%/*}/notified"
STUB
  chmod 0755 "$1/notify-send"
}

# The result table's blue band.
shows_table() {
  import -window "$wid" "png:$work/shot.png" 2>/dev/null &&
    [ "$(convert "$work/shot.png" -crop 640x371+0+15 +repage -fill black +opaque "#0000AA" -fill white -opaque "#0000AA" \
      -colorspace gray -format "%[fx:round(mean*w*h)]" info:)" -gt 10000 ]
}

shows_title() {
  import -window "$wid" "png:$work/shot.png" 2>/dev/null &&
    [ "$(compare -metric AE "$work/shot.png" "$work/title.png" null: 2>&1)" = "0" ]
}

# Starts the words in $work/exec (a command line) from directory $1 with the
# environment given after it (-u NAME..., then NAME=VALUE...), and waits for the title.
# Each start has an X server of its own: an Esc that ends a program can leave the key
# down in the server (xdotool does not get to release it), and it would repeat into
# the next program.
start_from() {
  start_x
  local dir=$1
  shift
  local -a words
  mapfile -t words <"$work/exec"
  (cd "$dir" && exec env "$@" "${words[@]}") 2>"$work/stderr" &
  gpid=$!
  await_window
  eventually shows_title || fail "the window does not show the title"
}

# Goes on from the title to the first result table, which writes the default table
# to $1, and ends the program there with Esc once the table is shown.
table_then_end() {
  xdotool key --window "$wid" Return
  eventually has_table "$1" || fail "no table of 189 bytes in $1"
  eventually shows_table || fail "no result table after the title"
  # The key's release may go to a window that is already gone.
  xdotool key --window "$wid" Escape 2>/dev/null
  for _ in $(seq 400); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$gpid" 2>/dev/null && fail "still running after Esc"
  wait "$gpid"
  local code=$?
  gpid=""
  [ "$code" -eq 0 ] || fail "exit code $code, expected 0"
}

has_table() { [ "$(stat -c %s "$1" 2>/dev/null)" = 189 ]; }
mode_of() { stat -c %a "$1"; }

case "$case_name" in
  version)
    # The release's version and date, PROJECT_VERSION and QUADRON_RELEASE_DATE, are
    # what the manual page and the metainfo say; debian/changelog follows them: its
    # newest entry packages that version (1.0.0, or a later build of it: 1.0.0+1, or
    # 1.0.0-2 were the package not a native one; with or without an epoch), and is not
    # older than the release.
    need dpkg-parsechangelog
    version=${QUADRON_VERSION:?} date=${QUADRON_RELEASE_DATE:?}
    [[ $date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] && [ "$(date -u -d "$date" +%F 2>/dev/null)" = "$date" ] ||
      fail "the release date '$date' is not a date"
    changelog="$src/debian/changelog"
    [ "$(dpkg-parsechangelog -l "$changelog" -S Source)" = quadron ] || fail "the changelog is not quadron's"
    packaged=$(dpkg-parsechangelog -l "$changelog" -S Version)
    upstream=${packaged#*:}
    case $upstream in *-*) upstream=${upstream%-*} ;; esac
    case $upstream in
      "$version" | "$version"+*) ;;
      *) fail "debian/changelog's newest entry is $packaged, a package of $upstream, not of $version (PROJECT_VERSION)" ;;
    esac
    [ "$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" -ge "$(date -u -d "$date" +%s)" ] ||
      fail "debian/changelog's newest entry ($(dpkg-parsechangelog -l "$changelog" -S Date)) is older than the release, $date"
    metainfo="$bin/packaging/invalid.quadron.Quadron.metainfo.xml"
    [ "$(grep -c '<release ' "$metainfo")" -eq 1 ] && grep -q "<release version=\"$version\" date=\"$date\"/>" "$metainfo" ||
      fail "the metainfo's release: $(grep '<release ' "$metainfo")"
    [ "$(grep -m 1 '^\.TH ' "$bin/packaging/quadron.6")" = ".TH QUADRON 6 $date \"QUADRON $version\" \"Games\"" ] ||
      fail "the manual page's header: $(grep -m 1 '^\.TH ' "$bin/packaging/quadron.6")"
    ;;
  desktop-entry)
    # Installed under a prefix that needs quoting on the Exec line: the entry is
    # valid, and its Exec starts the installed launcher.
    need desktop-file-validate
    prefix="$work/games & more/it's \"QUADRON\" \$HOME 100%"
    install_into "" "$prefix"
    entry="$prefix/share/applications/quadron.desktop"
    desktop-file-validate "$entry" || fail "desktop-file-validate: the entry is not valid"
    exec_words "$entry" >"$work/exec"
    [ "$(cat "$work/exec")" = "$prefix/games/quadron-launcher" ] ||
      fail "Exec is $(grep '^Exec=' "$entry"), which starts: $(cat "$work/exec")"
    grep -qx 'Type=Application' "$entry" || fail "not an application"
    grep -qx 'Terminal=false' "$entry" || fail "Terminal is not false"
    grep -qx 'Categories=Game;BlocksGame;' "$entry" || fail "categories: $(grep '^Categories=' "$entry")"
    # What a menu shows and searches, in German and French too.
    for key in Name GenericName Comment Keywords; do
      for lang in de fr; do
        grep -q "^$key\[$lang\]=." "$entry" || fail "no ${key}[$lang]"
      done
    done
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "no icon named $icon in the hicolor theme"
    # The launcher names the program under this prefix too.
    [ "$(sed -n 's/^program=//p' "$prefix/games/quadron-launcher" | sh -c 'eval "set -- $(cat)"; printf %s "$1"')" = \
      "$prefix/games/quadron" ] || fail "the launcher names $(grep '^program=' "$prefix/games/quadron-launcher")"
    ;;
  metainfo)
    need appstreamcli identify convert
    # The validator, pedantic, finds nothing but the two notes on the id that it
    # cannot help making: .invalid is a top-level domain it does not know, and the id
    # has a capital.
    validate() {
      appstreamcli validate --pedantic --no-net "$1" >"$work/validate.log" 2>&1
      local code=$?
      cat "$work/validate.log"
      [ "$code" -eq 0 ] || fail "appstreamcli ended with code $code"
      grep -E '^[EWIP]: ' "$work/validate.log" |
        grep -vE '^I: invalid\.quadron\.Quadron:[0-9]+: cid-maybe-not-rdns invalid\.quadron\.Quadron$' |
        grep -vE '^P: invalid\.quadron\.Quadron:[0-9]+: cid-contains-uppercase-letter invalid\.quadron\.Quadron$' |
        grep . && fail "appstreamcli found fault with $1"
      return 0
    }
    install_into "$work/root" /usr
    metainfo="$work/root/usr/share/metainfo/invalid.quadron.Quadron.metainfo.xml"
    validate "$metainfo"
    grep -q '<id>invalid.quadron.Quadron</id>' "$metainfo" || fail "the id is not the file's name"
    grep -q '<launchable type="desktop-id">quadron.desktop</launchable>' "$metainfo" || fail "no launchable quadron.desktop"
    grep -qx '  <project_license>MIT</project_license>' "$metainfo" || fail "the licence is not MIT: $(grep project_license "$metainfo")"
    # The project has no web page: no url is made up.
    grep -q '<url' "$metainfo" && fail "a url: $(grep '<url' "$metainfo")"
    # The summary and each paragraph of the description in German and French too.
    paragraphs=$(grep -c '<p>' "$metainfo")
    for lang in de fr; do
      [ "$(grep -c "<summary xml:lang=\"$lang\">" "$metainfo")" -eq 1 ] || fail "no summary in $lang"
      [ "$(grep -c "<p xml:lang=\"$lang\">" "$metainfo")" -eq "$paragraphs" ] || fail "not every paragraph in $lang"
    done
    grep -q '<screenshots>' "$metainfo" && fail "a screenshot without a web address to name it by"
    # The build's screenshot, and a metainfo that names it where it is published: a
    # configuration of its own, with an address that needs escaping in XML.
    shot="$bin/packaging/quadron-screenshot.png"
    [ "$(identify -format %wx%h "$shot" 2>/dev/null)" = 640x480 ] || fail "no 640 x 480 screenshot in $shot"
    grey=$(convert "$shot" -crop 284x480+168+0 +repage -fill black +opaque "#AAAAAA" -fill white -opaque "#AAAAAA" \
      -colorspace gray -format "%[fx:round(mean*w*h)]" info:)
    [ "$grey" -gt 10000 ] || fail "the screenshot shows no well ($grey grey pixels)"
    url='https://quadron.invalid/shots/game.png?size=640&depth=4'
    cmake -S "$src" -B "$work/configured" -DBUILD_TESTING=OFF -DQUADRON_SCREENSHOT_URL="$url" \
      >"$work/configure.log" 2>&1 || { tail -n 20 "$work/configure.log"; fail "cmake with a screenshot address failed"; }
    with_shot="$work/configured/packaging/invalid.quadron.Quadron.metainfo.xml"
    validate "$with_shot"
    grep -qF "<image type=\"source\" width=\"640\" height=\"480\">${url//&/&amp;}</image>" "$with_shot" ||
      fail "the screenshot is not named by its address: $(grep '<image' "$with_shot")"
    ;;
  manual)
    need mandoc col
    page="$bin/packaging/quadron.6"
    mandoc -T lint -W warning "$page" || fail "mandoc finds fault with the manual page"
    # Every key and every control of a game controller in the README's tables under
    # Playing (the column Key or Controller of each), as the page shows it.
    mandoc -T utf8 "$page" | col -bx | tr -s '[:space:]' ' ' >"$work/page.txt"
    keys=$(sed -n '/^## Playing/,/^## /p' "$src/README.md" | awk -F'|' '
      !/^\|/ { column = 0; header = 0; next }
      !header { header = 1; for (i = 2; i < NF; i++) if ($i ~ /^ *(Key|Controller) *$/) column = i; next }
      column && $column !~ /^ *-+ *$/ { print $column }' |
      sed 's/`//g; s/^ *//; s/ *$//')
    [ "$(printf '%s\n' "$keys" | grep -c .)" -ge 10 ] || fail "no table of keys in README.md: $keys"
    while IFS= read -r key; do
      grep -qF -- "$key" "$work/page.txt" || fail "the page does not name the key \"$key\""
    done <<<"$keys"
    for section in NAME KEYS RESULTS "A TABLE FOR ALL PLAYERS" FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO" AUTHORS BUGS; do
      grep -q "^\.SH \"\?$section\"\?$" "$page" || fail "no section $section"
    done
    # What whatis shows is the NAME line as the page shows it, nothing of it lost, and
    # it says what the game is: a falling-block puzzle game, in a line that whatis
    # shows whole on a terminal of 80 columns (after the name, padded to 20, and " - ").
    if command -v lexgrog >/dev/null 2>&1; then
      name_line=$(mandoc -T utf8 "$page" | col -bx | sed -n '/^NAME/,/^[A-Z]/p' | sed '1d;$d' | tr -s '[:space:]' ' ' |
        sed 's/^ //; s/ $//')
      description=${name_line#* - }
      for name in quadron quadron-launcher; do
        grep -qxF "$page: \"$name - $description\"" <(lexgrog "$page") ||
          fail "whatis shows $(lexgrog "$page" | grep -F "\"$name - "), not \"$name - $description\""
      done
      [[ $description == "falling-block puzzle game"* ]] || fail "the NAME line does not say what the game is first: $description"
      [ "${#description}" -le $((80 - 23)) ] || fail "whatis cuts the NAME line on 80 columns: $description"
    fi
    grep -qF '640 x 480, 16-colour screen' "$work/page.txt" || fail "the page does not say what screen the game is drawn as on"
    # No name is split across two lines: nothing is hyphenated at a line's end, at any
    # width the page may be read at (man's own formatter, groff, hyphenates; mandoc
    # does not).
    if command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
      for width in $(seq 40 10 160); do
        hyphenated=$(MANWIDTH=$width man -l "$page" 2>/dev/null | grep -E '[[:alpha:]]‐$')
        [ -z "$hyphenated" ] || fail "at $width columns, man hyphenates: $hyphenated"
      done
    fi
    # The result files: the current directory's, the menu's (the launcher's default),
    # the shared one; and what the launcher reads.
    for text in rcrdlsta '~/.local/share/quadron/rcrdlsta' '$XDG_DATA_HOME/quadron/rcrdlsta' \
        /var/games/quadron/rcrdlsta QUADRON_TABLE_DIR notify-send; do
      grep -qF -- "$text" "$work/page.txt" || fail "the page does not name $text"
    done
    sed -n '/^\.SH FILES/,/^\.SH /p' "$page" | grep -qF '~/.local/share/quadron/rcrdlsta' ||
      fail "FILES does not name the table of a game started from the menu"
    # Bugs go to the package's maintainer address.
    maintainer=$(sed -n 's/^Maintainer: .*<\(.*\)>$/\1/p' "$src/debian/control")
    [ -n "$maintainer" ] && sed -n '/^\.SH BUGS/,$p' "$page" | grep -qF "$maintainer" ||
      fail "BUGS does not give the address $maintainer"
    # quadron-launcher's page is quadron's.
    [ "$(cat "$src/packaging/quadron-launcher.6")" = ".so man6/quadron.6" ] || fail "quadron-launcher.6 is not a link to quadron.6"
    ;;
  install-uninstall)
    # make install and make uninstall into a scratch DESTDIR that already holds
    # things of others: an empty games directory, another entry and another icon.
    need make strip readelf
    root="$work/root"
    build_program=$(sha256sum <"$bin/quadron")
    mkdir -p "$root/usr/local/games" "$root/usr/local/share/applications" "$root/usr/local/share/icons/hicolor/48x48/apps"
    echo other >"$root/usr/local/share/applications/other.desktop"
    echo other >"$root/usr/local/share/icons/hicolor/48x48/apps/other.png"
    tree_of "$root" >"$work/before"
    mk() { make -s -C "$src" BUILD="$bin" "$@" >"$work/make.log" 2>&1 || { cat "$work/make.log"; return 1; }; }
    dirs_of "$root" >"$work/dirs-before"
    mk install DESTDIR="$root" || fail "make install failed"
    # Exactly the files of an install and the copy of its manifest, beside what was there.
    files_of "$root" >"$work/files"
    {
      for f in "${installed_files[@]}" "$manifest_copy"; do echo "./usr/local/$f"; done
      echo ./usr/local/share/applications/other.desktop
      echo ./usr/local/share/icons/hicolor/48x48/apps/other.png
    } | LC_ALL=C sort >"$work/expected"
    diff "$work/expected" "$work/files" >&2 || fail "the install is not the files expected"
    # The copy names the files installed, itself among them, without DESTDIR; then the
    # directories the install made, each ending in "/", and no others.
    manifest="$root/usr/local/$manifest_copy"
    grep -v '/$' "$manifest" | sed 's|^|.|' | LC_ALL=C sort >"$work/named"
    grep -v other "$work/expected" | diff - "$work/named" >&2 || fail "the manifest does not name the files installed"
    dirs_of "$root" | LC_ALL=C comm -13 "$work/dirs-before" - >"$work/made"
    sed -n 's|^\(.*\)/$|.\1|p' "$manifest" | LC_ALL=C sort | diff "$work/made" - >&2 ||
      fail "the manifest does not name the directories the install made"
    for f in games/quadron games/quadron-launcher; do
      [ "$(mode_of "$root/usr/local/$f")" = 755 ] || fail "$f has mode $(mode_of "$root/usr/local/$f")"
    done
    for f in "${installed_files[@]}" "$manifest_copy"; do
      case $f in games/*) ;; *) [ "$(mode_of "$root/usr/local/$f")" = 644 ] || fail "$f has mode $(mode_of "$root/usr/local/$f")" ;; esac
    done
    # The program installed is the build's, stripped; the build keeps its own, with
    # the symbols and the debugging information a developer needs.
    strip -o "$work/stripped" "$bin/quadron" || fail "strip failed"
    cmp -s "$root/usr/local/games/quadron" "$work/stripped" || fail "the program installed is not the build's, stripped"
    readelf -S "$root/usr/local/games/quadron" | grep -qE '\.(symtab|debug_info) ' && fail "the program installed is not stripped"
    [ "$(sha256sum <"$bin/quadron")" = "$build_program" ] || fail "make install changed the build's program"
    readelf -S "$bin/quadron" | grep -q '\.debug_info ' || fail "the build's program has no debugging information"
    if command -v identify >/dev/null 2>&1; then
      for size in 16 24 32 48 64 128 256; do
        icon="$root/usr/local/share/icons/hicolor/${size}x${size}/apps/quadron.png"
        [ "$(identify -format %wx%h "$icon")" = "${size}x${size}" ] || fail "the ${size} px icon is $(identify -format %wx%h "$icon")"
      done
    fi
    grep -qx 'Exec=/usr/local/games/quadron-launcher' "$root/usr/local/share/applications/quadron.desktop" ||
      fail "the entry's $(grep '^Exec=' "$root/usr/local/share/applications/quadron.desktop")"
    grep -qx "program='/usr/local/games/quadron'" "$root/usr/local/games/quadron-launcher" ||
      fail "the launcher's $(grep '^program=' "$root/usr/local/games/quadron-launcher")"
    # A second install into the same place, and one under another prefix beside it.
    mk install DESTDIR="$root" || fail "make install a second time failed"
    mk install DESTDIR="$root" PREFIX=/opt/quadron || fail "make install PREFIX=/opt/quadron failed"
    grep -qx 'Exec=/opt/quadron/games/quadron-launcher' "$root/opt/quadron/share/applications/quadron.desktop" ||
      fail "under /opt/quadron the entry's $(grep '^Exec=' "$root/opt/quadron/share/applications/quadron.desktop")"
    mk uninstall DESTDIR="$root" || fail "make uninstall failed"
    for f in "${installed_files[@]}"; do
      [ -e "$root/usr/local/$f" ] && fail "make uninstall left /usr/local/$f"
      [ -e "$root/opt/quadron/$f" ] || fail "make uninstall of /usr/local removed /opt/quadron/$f"
    done
    mk uninstall DESTDIR="$root" PREFIX=/opt/quadron || fail "make uninstall PREFIX=/opt/quadron failed"
    tree_of "$root" >"$work/after"
    diff "$work/before" "$work/after" >&2 || fail "after make uninstall the tree is not as it was"
    # Nothing is recorded any more: a further uninstall says so and touches nothing.
    mk uninstall DESTDIR="$root" && fail "a second make uninstall succeeded"
    grep -q 'is recorded; nothing was removed' "$work/make.log" || fail "a second make uninstall did not say why it failed"
    tree_of "$root" >"$work/after"
    diff "$work/before" "$work/after" >&2 || fail "a second make uninstall changed the tree"
    ;;
  home-install)
    # A player's own install, make install PREFIX=$HOME/.local, for a new player: the
    # install puts nothing in ~/.local/share/quadron, the directory of the player's
    # table, so the launcher makes it for the player alone (0700); make uninstall
    # removes the install and leaves that directory and the table in it as they are.
    need make
    home="$work/home"
    mkdir -m 0700 "$home"
    mk() { make -s -C "$src" BUILD="$bin" "$@" >"$work/make.log" 2>&1 || { cat "$work/make.log"; return 1; }; }
    mk install PREFIX="$home/.local" || fail "make install PREFIX=~/.local failed"
    table_dir="$home/.local/share/quadron"
    [ -e "$table_dir" ] && fail "make install made $table_dir: $(ls -A "$table_dir")"
    manifest="$home/.local/$manifest_copy"
    [ -f "$manifest" ] || fail "no copy of the manifest in $manifest"
    grep -q "^$table_dir" "$manifest" && fail "the manifest names the table's directory: $(grep "^$table_dir" "$manifest")"
    # The launcher started as the menu starts it, here without a display: it makes the
    # directory, and the game says it has no graphics.
    (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME -u QUADRON_TABLE_DIR HOME="$home" \
      "$home/.local/games/quadron-launcher") 2>"$work/stderr"
    code=$?
    [ "$code" -eq 1 ] && grep -q 'graphics not initialized' "$work/stderr" ||
      fail "the launcher did not start the game: exit code $code"
    [ -d "$table_dir" ] && [ "$(mode_of "$table_dir")" = 700 ] ||
      fail "the table's directory is $(stat -c '%F %a' "$table_dir" 2>&1), not a directory of mode 0700"
    echo table >"$table_dir/rcrdlsta"
    mk uninstall PREFIX="$home/.local" || fail "make uninstall PREFIX=~/.local failed"
    for f in "${installed_files[@]}" "$manifest_copy"; do
      [ -e "$home/.local/$f" ] && fail "make uninstall left ~/.local/$f"
    done
    [ "$(mode_of "$table_dir")" = 700 ] && [ "$(cat "$table_dir/rcrdlsta")" = table ] ||
      fail "make uninstall changed the table's directory or the table"
    left=$(cd "$home" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
    [ "$left" = "./.local ./.local/share ./.local/share/quadron ./.local/share/quadron/rcrdlsta " ] ||
      fail "after make uninstall the home holds: $left"
    ;;
  clean-uninstall)
    # make install, make clean, make uninstall, in a copy of the tree with a build of its
    # own: the copy of the manifest outlives the build, and the uninstall leaves nothing.
    need make tar
    copy="$work/src"
    root="$work/root"
    mkdir "$copy" "$root"
    (cd "$src" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$copy" ||
      fail "could not copy the tree"
    mk() { make -s -C "$copy" "$@" >"$work/make.log" 2>&1 || { tail -n 40 "$work/make.log"; return 1; }; }
    mk install DESTDIR="$root" || fail "make install failed"
    files_of "$root" >"$work/files"
    for f in "${installed_files[@]}" "$manifest_copy"; do echo "./usr/local/$f"; done | LC_ALL=C sort |
      diff - "$work/files" >&2 || fail "the install is not the files expected"
    mk clean || fail "make clean failed"
    [ -e "$copy/build" ] && fail "make clean left the build"
    mk uninstall DESTDIR="$root" || fail "make uninstall after make clean failed"
    [ -z "$(ls -A "$root")" ] || fail "make uninstall after make clean left: $(cd "$root" && find . -mindepth 1)"
    ;;
  launcher)
    # The desktop entry's command, started elsewhere, keeps the table in the player's
    # data directory; under a prefix and in directories that need quoting.
    need Xvfb xdotool import compare convert
    snapshot=${QUADRON_SNAPSHOT:?}
    prefix="$work/pre fix/it's"
    install_into "" "$prefix"
    exec_words "$prefix/share/applications/quadron.desktop" >"$work/exec"
    mkdir "$work/shot" && (cd "$work/shot" && "$snapshot" "$work/title.png" 0.5 >/dev/null) || fail "headless snapshot failed"
    mkdir -p "$work/start" "$work/home"
    # A desktop notification would only tell of a failure; none is shown for real.
    notify_stub "$work/stub"
    export PATH="$work/stub:$PATH"
    # XDG_DATA_HOME made by the launcher, with characters a shell would act on.
    data="$work/da ta/\$(touch pwned) *"
    start_from "$work/start" HOME="$work/home" XDG_DATA_HOME="$data"
    table_then_end "$data/quadron/rcrdlsta"
    [ -z "$(ls -A "$work/start")" ] || fail "the starting directory holds $(ls -A "$work/start")"
    [ -z "$(ls -A "$work/home")" ] || fail "the home directory holds $(ls -A "$work/home")"
    [ "$(mode_of "$data")" = 700 ] && [ "$(mode_of "$data/quadron")" = 700 ] ||
      fail "the directories made have modes $(mode_of "$data") and $(mode_of "$data/quadron")"
    [ -z "$(find "$work" -name pwned)" ] || fail "a shell ran the command in XDG_DATA_HOME"
    cp "$data/quadron/rcrdlsta" "$work/table"
    # XDG_DATA_HOME unset: the default under HOME.
    start_from "$work/start" -u XDG_DATA_HOME HOME="$work/home"
    table_then_end "$work/home/.local/share/quadron/rcrdlsta"
    [ "$(mode_of "$work/home/.local/share/quadron")" = 700 ] || fail "~/.local/share/quadron has mode $(mode_of "$work/home/.local/share/quadron")"
    [ -z "$(ls -A "$work/start")" ] || fail "the starting directory holds $(ls -A "$work/start")"
    # A relative XDG_DATA_HOME is ignored; a directory that is there is left as it is.
    mkdir -p "$work/home2/.local/share/quadron"
    chmod 755 "$work/home2/.local/share/quadron"
    cp "$work/table" "$work/home2/.local/share/quadron/rcrdlsta"
    start_from "$work/start" HOME="$work/home2" XDG_DATA_HOME=data
    table_then_end "$work/home2/.local/share/quadron/rcrdlsta"
    [ -z "$(ls -A "$work/start")" ] || fail "a relative XDG_DATA_HOME was used: $(ls -A "$work/start")"
    [ "$(mode_of "$work/home2/.local/share/quadron")" = 755 ] || fail "the launcher changed the mode of the directory there"
    cmp -s "$work/table" "$work/home2/.local/share/quadron/rcrdlsta" || fail "the table there was changed"
    [ -e "$work/stub/notified" ] && fail "a notification for a game that started: $(cat "$work/stub/notified")"
    ;;
  launcher-refuses)
    # Where the table could not be saved, the launcher does not start the game: it says
    # why on standard error and in a desktop notification (a stand-in notify-send that
    # records what it is given), and ends with 1. Without a display, a game started
    # would say so itself.
    prefix="$work/prefix"
    install_into "" "$prefix"
    launcher="$prefix/games/quadron-launcher"
    notify_stub "$work/stub"
    mkdir -m 0777 "$work/start"
    echo file >"$work/file"
    # The cases of permissions are played by another user as root (who may write
    # anything), and by this one otherwise; $player owns what such a case makes.
    if [ "$(id -u)" -ne 0 ]; then
      player=(env) player_id=$(id -u)
    elif can_be_others; then
      player=(setpriv --reuid=$member1 --regid=$member1 --clear-groups --) player_id=$member1
    else
      player=() player_id=""
    fi
    # The player's home with a result directory that cannot be written, one with a
    # table that cannot be written, and a shared directory that cannot be entered.
    for h in ro-dir ro-table; do mkdir -p "$work/$h/.local/share/quadron"; done
    : >"$work/ro-table/.local/share/quadron/rcrdlsta"
    mkdir -m 0700 "$work/closed"
    if [ -n "$player_id" ]; then
      chown -R "$player_id" "$work/ro-dir" "$work/ro-table" "$work/closed" 2>/dev/null || true
    fi
    chmod 0555 "$work/ro-dir/.local/share/quadron"
    chmod 0444 "$work/ro-table/.local/share/quadron/rcrdlsta"
    chmod 0000 "$work/closed"
    # Shared directories whose table the program would not write, whoever plays, root
    # too: a directory, a FIFO, a table without any write permission, a link to nothing;
    # and, open to everyone, another user's symbolic link and a second name (a hard link)
    # of a file of the player's.
    for t in t-dir t-fifo t-ro t-dangling; do mkdir -m 0755 "$work/$t"; done
    mkdir "$work/t-dir/rcrdlsta"
    mkfifo "$work/t-fifo/rcrdlsta"
    : >"$work/t-ro/rcrdlsta" && chmod 0444 "$work/t-ro/rcrdlsta"
    ln -s "$work/t-dangling/nothing" "$work/t-dangling/rcrdlsta"
    for t in t-link t-hard; do mkdir -m 1777 "$work/$t"; done
    echo notes >"$work/notes"
    ln -s "$work/notes" "$work/t-link/rcrdlsta"
    others_link=""
    if [ "$(id -u)" -eq 0 ]; then
      chown -h $member2:$member2 "$work/t-link/rcrdlsta" && others_link=yes
      ln "$work/notes" "$work/t-hard/rcrdlsta"
    fi

    # run USER ENV...: the launcher from $work/start, as USER (self or player), with
    # the environment changed by ENV (-u NAME..., then NAME=VALUE...), without a display.
    run() {
      local who=$1
      shift
      local -a as=()
      [ "$who" = player ] && as=("${player[@]}")
      rm -f "$work/stub/notified"
      (cd "$work/start" && exec "${as[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u QUADRON_TABLE_DIR \
        "$@" PATH="$work/stub:$PATH" "$launcher") >"$work/stdout" 2>"$work/stderr"
    }
    # Each case: who plays | the environment | what the launcher's reason says.
    refusals=(
      "self|HOME=$work/home XDG_DATA_HOME=$work/file/data|cannot make $work/file/data/quadron"
      "self|-u HOME -u XDG_DATA_HOME|HOME is not an absolute path"
      "self|HOME=home XDG_DATA_HOME=data|HOME is not an absolute path"
      "self|HOME=$work/home QUADRON_TABLE_DIR=shared|QUADRON_TABLE_DIR (shared) is not an absolute path"
      "self|HOME=$work/home QUADRON_TABLE_DIR=$work/nowhere|$work/nowhere (QUADRON_TABLE_DIR) does not exist"
      "self|HOME=$work/home QUADRON_TABLE_DIR=$work/file|$work/file (QUADRON_TABLE_DIR) is not a directory"
      "player|-u XDG_DATA_HOME HOME=$work/ro-dir|no result table can be made in $work/ro-dir/.local/share/quadron"
      "player|-u XDG_DATA_HOME HOME=$work/ro-table|the result table $work/ro-table/.local/share/quadron/rcrdlsta cannot be written"
      "player|HOME=$work/home QUADRON_TABLE_DIR=$work/closed|cannot enter $work/closed"
      "self|HOME=$work/home QUADRON_TABLE_DIR=$work/t-dir|the result table $work/t-dir/rcrdlsta is a directory"
      "self|HOME=$work/home QUADRON_TABLE_DIR=$work/t-fifo|the result table $work/t-fifo/rcrdlsta is not a regular file"
      "self|HOME=$work/home QUADRON_TABLE_DIR=$work/t-ro|the result table $work/t-ro/rcrdlsta cannot be written"
      "self|HOME=$work/home QUADRON_TABLE_DIR=$work/t-dangling|the result table $work/t-dangling/rcrdlsta is a symbolic link to a file that does not exist"
      "root|HOME=$work/home QUADRON_TABLE_DIR=$work/t-link|the result table $work/t-link/rcrdlsta is a symbolic link that another user made"
      "root|HOME=$work/home QUADRON_TABLE_DIR=$work/t-hard|the result table $work/t-hard/rcrdlsta has a second name (a hard link), in a directory that other users may write to"
    )
    for refusal in "${refusals[@]}"; do
      IFS='|' read -r who environment reason <<<"$refusal"
      what="$environment"
      if [ "$who" = player ] && [ -z "$player_id" ]; then
        echo "not checked, as root cannot play as another user here: $what"
        continue
      fi
      if [ "$who" = root ]; then
        [ -n "$others_link" ] || { echo "not checked, as only root can give a link to another user: $what"; continue; }
        who=self
      fi
      read -r -a words <<<"$environment"
      run "$who" "${words[@]}"
      code=$?
      [ "$code" -eq 1 ] || fail "$what: exit code $code, expected 1"
      grep -q 'graphics not initialized' "$work/stderr" && fail "$what: the game was started"
      line=$(grep '^quadron-launcher: ' "$work/stderr")
      [[ "$line" == "quadron-launcher: "*"$reason"*"; QUADRON was not started" ]] ||
        fail "$what: the launcher said \"$line\", not why (\"$reason\")"
      # The notification: the game's name and icon, a summary, and the same reason.
      said=${line#quadron-launcher: }
      said=${said%; QUADRON was not started}
      printf '%s\n' --app-name=QUADRON --icon=quadron -- "QUADRON was not started" "$said" --end-- >"$work/expected"
      diff "$work/expected" "$work/stub/notified" >&2 || fail "$what: the notification was not the reason"
      [ -z "$(ls -A "$work/start")" ] || fail "$what: the starting directory holds $(ls -A "$work/start")"
    done
    # What mkdir said of the file in the way is passed on.
    run self HOME="$work/home" XDG_DATA_HOME="$work/file/data"
    grep -qi '^mkdir: .*not a directory' "$work/stderr" || fail "mkdir's reason was not passed on: $(cat "$work/stderr")"
    # Without notify-send (a PATH of mkdir alone) the launcher still says why and ends
    # with 1.
    mkdir "$work/bare" && ln -s "$(command -v mkdir)" "$work/bare/mkdir"
    (cd "$work/start" && exec env -u DISPLAY PATH="$work/bare" HOME="$work/home" XDG_DATA_HOME="$work/file/data" "$launcher") \
      >"$work/stdout" 2>"$work/stderr"
    code=$?
    [ "$code" -eq 1 ] || fail "without notify-send: exit code $code, expected 1"
    grep -q "^quadron-launcher: cannot make .*; QUADRON was not started$" "$work/stderr" || fail "without notify-send: no word"
    # And where it can, it makes the directory and starts the game, here without a
    # display: the game's own exit code and message, and no notification.
    for environment in "HOME=$work/home XDG_DATA_HOME=$work/data" "HOME=$work/home QUADRON_TABLE_DIR=$work/start"; do
      read -r -a words <<<"$environment"
      run self "${words[@]}"
      code=$?
      [ "$code" -eq 1 ] || fail "$environment, the game without a display: exit code $code, expected 1"
      grep -q 'graphics not initialized' "$work/stderr" || fail "$environment: the game did not start: $(cat "$work/stderr")"
      grep -q '^quadron-launcher' "$work/stderr" && fail "$environment: the launcher refused: $(cat "$work/stderr")"
      [ -e "$work/stub/notified" ] && fail "$environment: a notification: $(cat "$work/stub/notified")"
    done
    [ -d "$work/data/quadron" ] || fail "no directory $work/data/quadron"
    chmod -R u+rwx "$work/closed" "$work/ro-dir" "$work/ro-table" 2>/dev/null
    ;;
  launcher-tells)
    # The launcher starts the game, whose saves then fail in a way no check beforehand
    # could see (a file-size limit): the game's line goes on to the launcher's standard
    # error and into a notification, with the table's whole path; the launcher ends
    # with the game's status. Other lines only go on. The program is the headless runner
    # standing in for the window's, the same game and the same result file.
    snapshot=${QUADRON_SNAPSHOT:?}
    need prlimit
    prefix="$work/prefix"
    install_into "" "$prefix"
    launcher="$prefix/games/quadron-launcher"
    notify_stub "$work/stub"
    cp "$snapshot" "$work/runner" && chmod 0755 "$work/runner" || fail "cannot copy the runner"
    mkdir -p "$work/start" "$work/home/.local/share/quadron"
    dir="$work/home/.local/share/quadron"
    (cd "$dir" && "$work/runner" /dev/null 3 0:key:13 0:text:zed 0:key:13 1.2:key:32 1.3:key:120 >/dev/null) ||
      fail "cannot make a table"
    cp "$dir/rcrdlsta" "$work/table.before"
    cat >"$prefix/games/quadron" <<STANDIN
#!/bin/sh
exec prlimit --fsize=0 -- "$work/runner" /dev/null 3 0:key:13 0:text:ann 0:key:13 1.2:key:32 1.3:key:120
STANDIN
    # Standard output through a pipe, which the limit does not hold back as it would a file.
    out=$(cd "$work/start" && exec env -u XDG_DATA_HOME -u QUADRON_TABLE_DIR -u DISPLAY PATH="$work/stub:$PATH" \
      HOME="$work/home" "$launcher" 2>"$work/stderr")
    code=$?
    [ "$code" -eq 0 ] || fail "the launcher ended with $code, the game with 0"
    [ "$out" = stopped ] || fail "the game's standard output was not passed on: $out"
    [ "$(cat "$work/stderr")" = "QUADRON: the result table rcrdlsta could not be saved: File too large" ] ||
      fail "the game's line was not passed on"
    printf '%s\n' --app-name=QUADRON --icon=quadron -- "QUADRON's result table" \
      "the result table $dir/rcrdlsta could not be saved: File too large" --end-- >"$work/expected"
    diff "$work/expected" "$work/stub/notified" >&2 || fail "the notification was not the game's line"
    cmp -s "$dir/rcrdlsta" "$work/table.before" || fail "the table changed"
    # A line of another kind only goes on; the game's status is the launcher's.
    cat >"$prefix/games/quadron" <<'STANDIN'
#!/bin/sh
echo "QUADRON: something else" >&2
exit 3
STANDIN
    rm -f "$work/stub/notified"
    (cd "$work/start" && exec env -u XDG_DATA_HOME -u QUADRON_TABLE_DIR PATH="$work/stub:$PATH" HOME="$work/home" \
      "$launcher") >"$work/stdout" 2>"$work/stderr"
    code=$?
    [ "$code" -eq 3 ] || fail "the launcher ended with $code, the game with 3"
    [ "$(cat "$work/stderr")" = "QUADRON: something else" ] || fail "the other line was not passed on"
    [ -e "$work/stub/notified" ] && fail "a notification for another line: $(cat "$work/stub/notified")"
    ;;
  deb)
    # make deb, from a copy of the tree into build-deb/, with the headless tests run in
    # the package build, and lintian on what it built.
    need make dpkg-buildpackage dh lintian dpkg-deb readelf
    # What deb-play plays: the package built here, named once it has passed.
    rm -f "$bin/install-deb.built"
    parent_before=$(ls -d "$src"/../quadron_* "$src"/../quadron-dbgsym_* 2>/dev/null)
    make -C "$src" deb >"$work/deb.log" 2>&1 || { tail -n 60 "$work/deb.log"; fail "make deb failed"; }
    version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
    arch=$(dpkg-architecture -q DEB_HOST_ARCH)
    deb="$src/build-deb/quadron_${version}_${arch}.deb"
    [ -f "$deb" ] || fail "no $deb"
    [ "$(ls -d "$src"/../quadron_* "$src"/../quadron-dbgsym_* 2>/dev/null)" = "$parent_before" ] ||
      fail "make deb wrote beside the source tree"
    # The package build ran the headless tests, all passed, and none of those left to
    # make test: the window's, the browser's, the Windows edition's, the installs and
    # the package's, and (where the tree has the switch for them) the fault tests that
    # need root.
    sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: ([^ ]+) .*/\1/p' "$work/deb.log" | LC_ALL=C sort -u >"$work/ran"
    count=$(wc -l <"$work/ran")
    [ "$count" -ge 50 ] || fail "the package build ran $count tests"
    grep -q "^100% tests passed, 0 tests failed out of $count$" "$work/deb.log" ||
      fail "not every test of the package build passed: $(grep 'tests passed' "$work/deb.log")"
    grep -qx 'install\.version' "$work/ran" || fail "the package build did not check the version"
    {
      grep -E '^(window|web|windows|install)\.' "$work/ran" | grep -vx 'install\.version'
      if grep -q QUADRON_ROOT_TESTS "$src/tests/CMakeLists.txt"; then
        grep -E '^faults\.(full_disk|shared\.)' "$work/ran" | grep -vx 'faults\.shared\.hard-link'
      fi
    } >"$work/left-out"
    [ -s "$work/left-out" ] && fail "the package build ran tests left to make test: $(echo $(cat "$work/left-out"))"
    lintian --pedantic --fail-on error,warning,pedantic "$src/build-deb/quadron_${version}_${arch}.changes" >"$work/lintian.log" 2>&1
    code=$?
    cat "$work/lintian.log"
    [ "$code" -eq 0 ] || fail "lintian: exit code $code"
    dpkg-deb -x "$deb" "$work/deb"
    for f in "${installed_files[@]}"; do
      case $f in
        games/*) path="$work/deb/usr/$f" ;;
        share/man/*) path="$work/deb/usr/$f.gz" ;;
        *) path="$work/deb/usr/$f" ;;
      esac
      [ -e "$path" ] || fail "the package has no ${path#"$work/deb"}"
    done
    # The program is set-group-ID games, for the table that all players share, which the
    # package's postinst makes (install.deb-play runs it).
    dpkg-deb -c "$deb" | grep -qE '^-rwxr-sr-x root/games +[0-9]+ [-0-9]+ [0-9:]+ \./usr/games/quadron$' ||
      fail "the package's program: $(dpkg-deb -c "$deb" | grep '/usr/games/quadron$')"
    dpkg-deb -I "$deb" postinst | grep -q '/var/games/quadron' || fail "the package's postinst does not make the shared table"
    grep -qx 'Exec=/usr/games/quadron-launcher' "$work/deb/usr/share/applications/quadron.desktop" ||
      fail "the package's entry: $(grep '^Exec=' "$work/deb/usr/share/applications/quadron.desktop")"
    grep -qx "program='/usr/games/quadron'" "$work/deb/usr/games/quadron-launcher" ||
      fail "the package's launcher: $(grep '^program=' "$work/deb/usr/games/quadron-launcher")"
    dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "the package does not depend on SDL: $(dpkg-deb -f "$deb" Depends)"
    # The synopsis says what the game is, first.
    synopsis=$(dpkg-deb -f "$deb" Description | head -n 1)
    [[ $synopsis == "falling-block puzzle game"* ]] || fail "the package's synopsis: $synopsis"
    # Notifications are wanted, not needed.
    [ "$(dpkg-deb -f "$deb" Recommends)" = libnotify-bin ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
    dpkg-deb -f "$deb" Depends | grep -q notify && fail "the package depends on notifications: $(dpkg-deb -f "$deb" Depends)"
    cmp -s "$work/deb/usr/share/doc/quadron/copyright" "$src/debian/copyright" || fail "the package's copyright is not debian/copyright"
    # The program is stripped, and its debugging information is in the dbgsym package
    # under its build id.
    readelf -S "$work/deb/usr/games/quadron" | grep -qE '\.(symtab|debug_info) ' && fail "the package's program is not stripped"
    build_id=$(readelf -n "$work/deb/usr/games/quadron" | sed -n 's/^ *Build ID: *//p')
    dbgsym="$src/build-deb/quadron-dbgsym_${version}_${arch}.deb"
    [ -n "$build_id" ] && [ -f "$dbgsym" ] || fail "no build id ($build_id) or no $dbgsym"
    dpkg-deb -c "$dbgsym" | grep -q "/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug$" ||
      fail "the dbgsym package has no debugging information for build id $build_id"
    printf '%s\n' "$deb" >"$bin/install-deb.built"
    ;;
  deb-play)
    # The package's own tests (debian/tests/play and shared, which autopkgtest runs
    # against the installed package) against the package install.deb built, in a mount
    # namespace of the test's own (root only), so that nothing is installed on the
    # machine and /usr/games and /var stay as they are: the package's files, unpacked
    # onto a file system of the namespace's own (where a set-group-ID bit counts), stand
    # in for /usr/games, and in a /var of the namespace's own its postinst makes the
    # shared table. A second configure (an upgrade) leaves the table and its results,
    # and a purge removes what the postinst made.
    need dpkg-deb unshare mount Xvfb xdotool import convert setpriv pgrep
    [ "$(id -u)" -eq 0 ] || skip "a mount namespace of its own needs root"
    deb=$(cat "$bin/install-deb.built" 2>/dev/null) && [ -f "$deb" ] || skip "install.deb built no package in this run"
    [ -d /usr/games ] || skip "no /usr/games to stand in for"
    chmod 0755 "$work" && mkdir "$work/suid" || exit 1
    unshare --mount --propagation private bash -c '
      src=$1 work=$2 deb=$3
      source "$src/tests/support/private_var.sh" || exit 1
      private_var "$work/suid" || { echo "no overlay of /var to be had"; exit 77; }
      packaged=$work/suid/deb
      dpkg-deb -x "$deb" "$packaged" && dpkg-deb -e "$deb" "$packaged/DEBIAN" &&
        mount --bind "$packaged/usr/games" /usr/games || exit 1
      had_var_games=$([ -e /var/games ] && echo yes)
      rm -rf /var/games/quadron
      "$packaged/DEBIAN/postinst" configure || { echo "FAIL: the postinst failed"; exit 1; }
      export QUADRON_ENTRY=$packaged/usr/share/applications/quadron.desktop
      "$src/debian/tests/play" && "$src/debian/tests/shared" || exit 1
      # The shared test put the table back as it was: other contents stand for results.
      echo "the results of many games" >/var/games/quadron/rcrdlsta
      cp /var/games/quadron/rcrdlsta "$work/table"
      "$packaged/DEBIAN/postinst" configure 1.0.0 || { echo "FAIL: the second configure failed"; exit 1; }
      cmp -s /var/games/quadron/rcrdlsta "$work/table" || { echo "FAIL: the second configure changed the table"; exit 1; }
      "$packaged/DEBIAN/postrm" purge || { echo "FAIL: the purge failed"; exit 1; }
      [ ! -e /var/games/quadron ] || { echo "FAIL: the purge left $(ls -Ad /var/games/quadron /var/games/quadron/*)"; exit 1; }
      [ -n "$had_var_games" ] || [ ! -e /var/games ] || { echo "FAIL: the purge left /var/games"; exit 1; }
    ' deb-play "$src" "$work" "$deb" >"$work/play.log" 2>&1
    code=$?
    cat "$work/play.log"
    [ "$code" -eq 77 ] && skip "no overlay of /var to be had"
    [ "$code" -eq 0 ] || fail "the package's tests: exit code $code"
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "ok ($case_name)"
