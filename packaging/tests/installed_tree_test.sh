#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a user gets:
#   installed_tree_test.sh CMAKE BUILD_DIR APPLICATION_ID_PREFIX SOURCE_DIR
set -u
cmake=$1
build=$2
prefix_id=$3
source_dir=$4
dialog_programs=(tidrak murkel comment tintra ordix ermino)
programs=("${dialog_programs[@]}" run info)
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# expect NAME STATUS EXPECTED-OUTPUT-PATTERN COMMAND...: the status and a grep pattern on the
# combined output.
expect() {
  local name=$1 status=$2 pattern=$3
  shift 3
  local output actual
  output=$("$@" </dev/null 2>&1)
  actual=$?
  if [ "$actual" -ne "$status" ] || ! grep -qE -- "$pattern" <<<"$output"; then
    fail "$name: status $actual (expected $status), output:"
    printf '%s\n' "$output" | head -20
  fi
}

stage=$scratch/stage
if ! DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  fail "cmake --install"
  exit 1
fi
usr=$stage/usr

# The PATH gets the front command alone; the programs live in their own folder.
[ "$(ls "$usr/bin")" = velmora ] || fail "bin holds $(ls "$usr/bin" | tr '\n' ' ')"
for program in "${programs[@]}"; do
  [ -x "$usr/libexec/velmora/$program" ] || fail "libexec/velmora/$program missing"
done
# Each dialog program's dialog part beside it; only the parts load Qt.
for tool in "${dialog_programs[@]}"; do
  [ -x "$usr/libexec/velmora/$tool-dialog" ] || fail "libexec/velmora/$tool-dialog missing"
done
for program in "$usr"/libexec/velmora/* "$usr/bin/velmora"; do
  case $program in
    *-dialog) ;;
    *) ldd "$program" | grep -q 'libQt' && fail "${program#"$usr/"} links Qt" ;;
  esac
done

# What the changelog says of the newest release: its version, its date, its first line.
changelog=$source_dir/packaging/changelog
release_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
release_date=$(date -u -d "$(dpkg-parsechangelog -l "$changelog" -S Date)" +%F)
release_line=$(sed -n 's/^  \* //p' "$changelog" | head -n 1)
grep -qx 'Categories=.*Graphics;.*' "$usr/share/applications/${prefix_id}tintra.desktop" ||
  fail "Tintra's menu entry is not in Graphics"

# Menu entries, metainfo and icons, each under the program's application id.
for tool in "${dialog_programs[@]}"; do
  id=$prefix_id$tool
  desktop=$usr/share/applications/$id.desktop
  metainfo=$usr/share/metainfo/$id.metainfo.xml
  # A menu entry in two main categories is what Tintra's is meant to be.
  output=$(desktop-file-validate "$desktop" 2>&1 | grep -v 'contains more than one main category')
  [ -z "$output" ] || fail "desktop-file-validate $id.desktop: $output"
  # Qt completes the launch's startup notification when the dialog shows.
  grep -qx "StartupNotify=true" "$desktop" || fail "$id.desktop without StartupNotify=true"
  grep -qx "Exec=velmora $tool" "$desktop" || fail "$id.desktop does not start velmora $tool"
  grep -qx "Icon=$id" "$desktop" || fail "$id.desktop does not name the icon $id"
  # On X11 a dock ties a window to its menu entry by the window's class, which is the
  # program's name (the front command starts it under that name).
  grep -qx "StartupWMClass=$tool" "$desktop" ||
    fail "$id.desktop does not name the window class $tool"
  appstreamcli validate --no-net --pedantic "$metainfo" >"$scratch/as.log" 2>&1 ||
    { cat "$scratch/as.log"; fail "appstreamcli validate $id.metainfo.xml"; }
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "$id.metainfo.xml does not name $id.desktop"
  # The metainfo's categories and keywords are the menu entry's, in order.
  for pair in Categories:category Keywords:keyword; do
    in_entry=$(grep "^${pair%%:*}=" "$desktop" | cut -d= -f2 | tr ';' '\n' | sed '/^$/d')
    in_metainfo=$(grep -o "<${pair#*:}>[^<]*</${pair#*:}>" "$metainfo" | sed 's/<[^>]*>//g')
    [ -n "$in_entry" ] && [ "$in_entry" = "$in_metainfo" ] ||
      fail "$id.metainfo.xml ${pair#*:}s '$in_metainfo', the entry's ${pair%%:*} '$in_entry'"
  done
  grep -qzE '<provides>[[:space:]]*<binary>velmora</binary>[[:space:]]*</provides>' "$metainfo" ||
    fail "$id.metainfo.xml does not provide the binary velmora"
  # The release, its date and its lines are the changelog's.
  grep -qF "<release version=\"$release_version\" date=\"$release_date\">" "$metainfo" ||
    fail "$id.metainfo.xml has no release $release_version of $release_date"
  grep -qF "<li>$release_line" "$metainfo" ||
    fail "$id.metainfo.xml does not describe the release with '$release_line'"
  [ -s "$usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "$id.svg missing"
  for size in 16 22 24 32 48 64 128 256; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    file "$png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
      fail "$png: $(file -b "$png")"
  done
done
# The metainfo, the menu entries and the icons agree with each other.
appstreamcli validate-tree --no-net "$usr" >"$scratch/tree.log" 2>&1 ||
  { cat "$scratch/tree.log"; fail "appstreamcli validate-tree"; }

# Every man page renders without a warning and lists every option its program's help names.
man_pages=(velmora)
for program in "${programs[@]}"; do
  man_pages+=("velmora-$program")
done
for page in "${man_pages[@]}"; do
  file=$usr/share/man/man1/$page.1.gz
  [ -s "$file" ] || { fail "$page.1.gz missing"; continue; }
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" 2>&1 >"$scratch/$page.txt")
  [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
  zcat "$file" | grep -q "^\.TH \"$page\" \"1\" \"$release_date\" " ||
    fail "$page(1) is not dated $release_date: $(zcat "$file" | grep '^\.TH')"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
    grep -q "^$section" "$scratch/$page.txt" || fail "$page has no $section section"
  done
done
for tool in "${dialog_programs[@]}"; do
  help=$("$usr/bin/velmora" "$tool" --help 2>&1)
  for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -qF -- "$option" "$scratch/velmora-$tool.txt" ||
      fail "velmora-$tool(1) does not list $option"
  done
done
for program in "${programs[@]}"; do
  grep -qE "^ +$program\$" "$scratch/velmora.txt" || fail "velmora(1) does not list $program"
done

# The front command, run from the staged tree.
velmora=$usr/bin/velmora
expect list 0 '^  tidrak  ' "$velmora"
expect help 0 '^  info  +[a-z]' "$velmora" --help
expect version 0 "^velmora ${release_version//./\\.} " "$velmora" --version
expect unknown-tool 2 "'nosuch' is not a tool" "$velmora" nosuch
for tool in "${dialog_programs[@]}"; do
  expect "$tool --help" 0 "^usage: velmora $tool " "$velmora" "$tool" --help
done
expect "tintra 1 2 3" 0 '^#010203$' "$velmora" tintra 1 2 3
expect "info alone" 0 '^syntax : info filename\.exe$' "$velmora" info
expect "run ?" 0 '^run opens one file' "$velmora" run '?'
expect "ordix --" 0 '^45 120 $' "$velmora" ordix -- -x
expect "no display" 1 '^tidrak: no display to open the dialog on; the command line works without one: velmora tidrak --help$' \
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$velmora" tidrak
# The dialog, from the installed part, started through the front command and its menu entry's
# command line.
expect "tidrak --grab" 0 '' env QT_QPA_PLATFORM=offscreen "$velmora" tidrak --grab "$scratch/pictures"
[ -s "$scratch/pictures/tidrak-main.png" ] || fail "tidrak --grab drew no main dialog"
expect "unusable platform" 1 '^murkel: no display to open the dialog on; the command line works without one: velmora murkel --help$' \
  env QT_QPA_PLATFORM=no-such-platform "$velmora" murkel
mkdir -p "$scratch/project/Debug"
: >"$scratch/project/Debug/main.obj"
expect "tidrak --dry-run" 0 "project/Debug/main.obj" "$velmora" tidrak --dry-run "$scratch/project"
[ -e "$scratch/project/Debug/main.obj" ] || fail "tidrak --dry-run deleted a file"

# The same tree moved elsewhere, and reached through a link, still finds its programs.
mv "$stage" "$scratch/moved"
expect moved 0 '^#FFFFFF$' "$scratch/moved/usr/bin/velmora" tintra 255 255 255
ln -s "$scratch/moved/usr/bin/velmora" "$scratch/link-to-velmora"
expect "through a link" 0 '^#000000$' "$scratch/link-to-velmora" tintra 0 0 0
# A program whose dialog part is missing says so, with the path it looked at.
rm "$scratch/moved/usr/libexec/velmora/ermino-dialog"
expect "dialog part missing" 127 '^ermino: .*/moved/usr/libexec/velmora/ermino-dialog: No such file or directory$' \
  env QT_QPA_PLATFORM=offscreen "$scratch/moved/usr/bin/velmora" ermino
rm "$scratch/moved/usr/libexec/velmora/ermino"
expect "program missing" 127 'velmora: .*/libexec/velmora/ermino: No such file or directory' \
  "$scratch/moved/usr/bin/velmora" ermino 2

[ "$failures" -eq 0 ] && echo "installed tree: every check passed"
exit "$failures"
