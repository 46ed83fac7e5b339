#!/usr/bin/env bash
# What make install puts in place, the launcher, and the Debian package.
#   install_test.sh CASE
# CASE: desktop-entry | metainfo | manual | install-uninstall | clean-uninstall |
#       launcher | launcher-refuses | deb
# QUADRON_SOURCE_DIR names the source tree, QUADRON_BUILD_DIR the build installed from
# (it has to be built), QUADRON_SNAPSHOT the headless snapshot tool (launcher only).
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
  share/icons/hicolor/32x32/apps/quadron.png
  share/icons/hicolor/48x48/apps/quadron.png
  share/icons/hicolor/64x64/apps/quadron.png
  share/icons/hicolor/128x128/apps/quadron.png
  share/icons/hicolor/256x256/apps/quadron.png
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
manifest_copy=share/quadron/install_manifest.txt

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
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "no icon named $icon in the hicolor theme"
    # The launcher names the program under this prefix too.
    [ "$(sed -n 's/^program=//p' "$prefix/games/quadron-launcher" | sh -c 'eval "set -- $(cat)"; printf %s "$1"')" = \
      "$prefix/games/quadron" ] || fail "the launcher names $(grep '^program=' "$prefix/games/quadron-launcher")"
    ;;
  metainfo)
    need appstreamcli identify convert
    # The validator's errors fail the test; its warnings and hints are shown.
    validate() {
      appstreamcli validate --no-net "$1" >"$work/validate.log" 2>&1
      local code=$?
      cat "$work/validate.log"
      grep -q '^E: ' "$work/validate.log" && fail "appstreamcli found errors in $1"
      [ "$code" -eq 0 ] || [ "$code" -eq 3 ] || fail "appstreamcli ended with code $code"
    }
    install_into "$work/root" /usr
    metainfo="$work/root/usr/share/metainfo/invalid.quadron.Quadron.metainfo.xml"
    validate "$metainfo"
    grep -q '<id>invalid.quadron.Quadron</id>' "$metainfo" || fail "the id is not the file's name"
    grep -q '<launchable type="desktop-id">quadron.desktop</launchable>' "$metainfo" || fail "no launchable quadron.desktop"
    version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version 2>/dev/null) ||
      version=$(sed -n '1s/^quadron (\([^)]*\)).*/\1/p' "$src/debian/changelog")
    grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"/>" "$metainfo" ||
      fail "no release $version with a date"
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
    for section in KEYS RESULTS FILES ENVIRONMENT "EXIT STATUS"; do
      grep -q "^\.SH \"\?$section\"\?$" "$page" || fail "no section $section"
    done
    grep -qF 'rcrdlsta' "$work/page.txt" || fail "the page does not name the result file"
    grep -qF '$XDG_DATA_HOME/quadron/rcrdlsta' "$work/page.txt" || fail "the page does not say where the launcher keeps the table"
    # quadron-launcher's page is quadron's.
    [ "$(cat "$src/packaging/quadron-launcher.6")" = ".so man6/quadron.6" ] || fail "quadron-launcher.6 is not a link to quadron.6"
    ;;
  install-uninstall)
    # make install and make uninstall into a scratch DESTDIR that already holds
    # things of others: an empty games directory, another entry and another icon.
    need make
    root="$work/root"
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
    cmp -s "$root/usr/local/games/quadron" "$bin/quadron" || fail "the program installed is not the build's"
    if command -v identify >/dev/null 2>&1; then
      for size in 16 32 48 64 128 256; do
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
    ;;
  launcher-refuses)
    # Where no directory can be had, the launcher says why and does not start the
    # game; without a display, a game started would say so itself.
    prefix="$work/prefix"
    install_into "" "$prefix"
    launcher="$prefix/games/quadron-launcher"
    mkdir "$work/start"
    run() { (cd "$work/start" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$launcher") >"$work/stdout" 2>"$work/stderr"; }
    not_started() {
      grep -q 'graphics not initialized' "$work/stderr" && fail "$1: the game was started"
      grep -q "^quadron-launcher: .*QUADRON was not started" "$work/stderr" || fail "$1: no word from the launcher"
      [ -z "$(ls -A "$work/start")" ] || fail "$1: the starting directory holds $(ls -A "$work/start")"
    }
    # The place of the directory is a file.
    echo file >"$work/file"
    run HOME="$work/home" XDG_DATA_HOME="$work/file/data"
    code=$?
    [ "$code" -eq 1 ] || fail "a directory under a file: exit code $code, expected 1"
    not_started "a directory under a file"
    grep -qF "$work/file/data/quadron" "$work/stderr" || fail "the launcher did not name the directory"
    grep -qi 'not a directory' "$work/stderr" || fail "the launcher did not say why"
    # No HOME and no XDG_DATA_HOME, then both relative.
    run -u HOME -u XDG_DATA_HOME
    code=$?
    [ "$code" -eq 1 ] || fail "without HOME: exit code $code, expected 1"
    not_started "without HOME"
    run HOME=home XDG_DATA_HOME=data
    code=$?
    [ "$code" -eq 1 ] || fail "a relative HOME: exit code $code, expected 1"
    not_started "a relative HOME"
    # And where it can, it makes the directory and starts the game, here without a
    # display: the game's own exit code and message.
    run HOME="$work/home" XDG_DATA_HOME="$work/data"
    code=$?
    [ "$code" -eq 1 ] || fail "the game without a display: exit code $code, expected 1"
    grep -q 'graphics not initialized' "$work/stderr" || fail "the game did not start: $(cat "$work/stderr")"
    [ -d "$work/data/quadron" ] || fail "no directory $work/data/quadron"
    ;;
  deb)
    # make deb, from a copy of the tree into build-deb/, and lintian on what it built.
    need make dpkg-buildpackage dh lintian dpkg-deb
    parent_before=$(ls -d "$src"/../quadron_* "$src"/../quadron-dbgsym_* 2>/dev/null)
    make -C "$src" deb >"$work/deb.log" 2>&1 || { tail -n 60 "$work/deb.log"; fail "make deb failed"; }
    version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
    arch=$(dpkg-architecture -q DEB_HOST_ARCH)
    deb="$src/build-deb/quadron_${version}_${arch}.deb"
    [ -f "$deb" ] || fail "no $deb"
    [ "$(ls -d "$src"/../quadron_* "$src"/../quadron-dbgsym_* 2>/dev/null)" = "$parent_before" ] ||
      fail "make deb wrote beside the source tree"
    lintian --fail-on error,warning "$src/build-deb/quadron_${version}_${arch}.changes" >"$work/lintian.log" 2>&1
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
    grep -qx 'Exec=/usr/games/quadron-launcher' "$work/deb/usr/share/applications/quadron.desktop" ||
      fail "the package's entry: $(grep '^Exec=' "$work/deb/usr/share/applications/quadron.desktop")"
    grep -qx "program='/usr/games/quadron'" "$work/deb/usr/games/quadron-launcher" ||
      fail "the package's launcher: $(grep '^program=' "$work/deb/usr/games/quadron-launcher")"
    dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "the package does not depend on SDL: $(dpkg-deb -f "$deb" Depends)"
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "ok ($case_name)"
