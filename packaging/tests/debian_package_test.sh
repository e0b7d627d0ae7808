#!/usr/bin/env bash
# Builds the Debian package from the build folder, twice, and checks that both are the same
# bytes with every time set to the last commit's, its control fields, its file list, the
# programs' hardening and stripping, the copyright file's format and, with lintian, that the
# package has no error, warning, note or pedantic remark but those it is known to keep:
#   debian_package_test.sh BUILD_DIR APPLICATION_ID_PREFIX SOURCE_DIR
set -u
build=$1
prefix_id=$2
source_dir=$3
here=$(dirname "$0")
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# pack FOLDER: the package, made without SOURCE_DATE_EPOCH, so that its default applies.
pack() {
  mkdir -p "$1"
  if ! env -u SOURCE_DATE_EPOCH cpack --config "$build/CPackConfig.cmake" -B "$1" \
    >"$1/cpack.log" 2>&1; then
    cat "$1/cpack.log" >&2
    return 1
  fi
  ls "$1"/velmora_*.deb 2>/dev/null
}
# The time the packages take: the last commit's, else the changelog's newest release's.
epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) ||
  epoch=$(date -d "$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Date)" +%s)
deb=$(pack "$scratch/first")
[ -f "$deb" ] || { fail "no velmora_*.deb"; exit 1; }
# A second package a second later, its files staged anew, is the same bytes.
sleep 1
second=$(pack "$scratch/second")
bash "$here/compare_packages.sh" "$deb" "$second" || fail "two packages of one build differ"

# Every time in the package is the last commit's: the archive's members, every file and folder.
LC_ALL=C ar tv "$deb" | grep -v " $(LC_ALL=C date -u -d "@$epoch" '+%b %e %H:%M %Y') " &&
  fail "archive members not dated $epoch"
dpkg-deb --ctrl-tarfile "$deb" >"$scratch/control.tar"
dpkg-deb --fsys-tarfile "$deb" >"$scratch/data.tar"
for member in control data; do
  tar -tvf "$scratch/$member.tar" --full-time --utc |
    grep -v " $(date -u -d "@$epoch" '+%F %T') " && fail "$member.tar entries not dated $epoch"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora ] || fail "Package: $(field Package)"
version=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Version)
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the changelog's $version"
[ "$(field Section)" = devel ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Depends | grep -q 'libqt6widgets6' || fail "Depends misses Qt Widgets: $(field Depends)"
field Depends | grep -q 'libglib2.0-0' || fail "Depends misses GLib: $(field Depends)"
# Tidrak loads libgit2 when it first meets a repository; no link names it.
field Depends | grep -Eq '(^|, )libgit2-[0-9.]+' || fail "Depends misses libgit2: $(field Depends)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"
# Without Qt's Wayland platform a Wayland desktop without XWayland shows no dialog.
field Recommends | grep -qw 'qt6-wayland' || fail "Recommends misses qt6-wayland: $(field Recommends)"
# One address everywhere, the build's (VELMORA_CONTACT, VELMORA_HOMEPAGE): the control fields,
# the changelog's entries, the copyright file (below) and the About boxes of the dialog parts.
maintainer="$VELMORA_DEVELOPERS <$VELMORA_CONTACT>"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer)"
[ "$(field Homepage)" = "$VELMORA_HOMEPAGE" ] || fail "Homepage: $(field Homepage)"
dpkg-parsechangelog -l "$source_dir/packaging/changelog" --all -S Maintainer |
  grep -vxF -- "$maintainer" && fail "changelog entries by another address"

dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' >"$scratch/contents"
# expect_file PATH MODE: the package holds PATH with mode MODE, owned by root.
expect_file() {
  grep -qxF -- "$2 root/root ./$1" "$scratch/contents" || fail "./$1 ($2) not in the package"
}
expect_file usr/bin/velmora -rwxr-xr-x
for program in tidrak murkel comment tintra ordix ermino run info; do
  expect_file "usr/libexec/velmora/$program" -rwxr-xr-x
  expect_file "usr/share/man/man1/velmora-$program.1.gz" -rw-r--r--
done
expect_file usr/share/man/man1/velmora.1.gz -rw-r--r--
for tool in tidrak murkel comment tintra ordix ermino; do
  expect_file "usr/libexec/velmora/$tool-dialog" -rwxr-xr-x
  expect_file "usr/share/applications/$prefix_id$tool.desktop" -rw-r--r--
  expect_file "usr/share/metainfo/$prefix_id$tool.metainfo.xml" -rw-r--r--
  expect_file "usr/share/icons/hicolor/scalable/apps/$prefix_id$tool.svg" -rw-r--r--
  expect_file "usr/share/icons/hicolor/48x48/apps/$prefix_id$tool.png" -rw-r--r--
done
expect_file usr/share/bash-completion/completions/velmora -rw-r--r--
expect_file usr/share/doc/velmora/copyright -rw-r--r--
expect_file usr/share/doc/velmora/changelog.gz -rw-r--r--
expect_file usr/share/lintian/overrides/velmora -rw-r--r--
# Nothing outside /usr, nothing that a Debian package of its own could also ship in bin or in
# the man pages' common names, and every folder readable.
grep -v ' \./usr/' "$scratch/contents" | grep -vx 'drwxr-xr-x root/root ./' &&
  fail "files outside /usr"
grep -E ' \./usr/(bin/[^v]|share/man/man1/[^v])' "$scratch/contents" && fail "generic names"
grep '^d' "$scratch/contents" | grep -v '^drwxr-xr-x ' && fail "folders with other modes"
# Every program stripped as Debian strips them (no debug info, no compilers' .comment), built
# hardened (hardening-check: PIE, stack protector, fortified calls, RELRO, immediate binding)
# and without a build folder's path in it. Control-flow marks are not asked for: Debian 12's C
# runtime start files carry none, so no program linked there has them (/usr/bin/ls neither).
dpkg-deb -x "$deb" "$scratch/tree"
for program in "$scratch"/tree/usr/bin/velmora "$scratch"/tree/usr/libexec/velmora/*; do
  name=${program#"$scratch/tree/"}
  file "$program" | grep -q ', stripped' || fail "$name not stripped"
  readelf -S -W "$program" | grep -qF ' .comment ' && fail "$name has a .comment section"
  hardening-check --nocfprotection "$program" >"$scratch/hardening.log" 2>&1 ||
    { cat "$scratch/hardening.log"; fail "hardening-check $name"; }
  for path in "$(realpath "$build")" "$(realpath "$source_dir")"; do
    grep -qaF -- "$path" "$program" && fail "$name holds the path $path"
  done
done

# The licence in Debian's machine-readable format, with the licence's text.
copyright=$scratch/tree/usr/share/doc/velmora/copyright
head -n 1 "$copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
for line in 'Upstream-Name: velmora' 'Files: \*' 'Copyright: [0-9]{4} .+' 'License: Expat' \
  ' Permission is hereby granted, free of charge, .*' ' \.'; do
  grep -qxE -- "$line" "$copyright" || fail "copyright has no line '$line'"
done
grep -qxF -- "Upstream-Contact: $maintainer" "$copyright" || fail "copyright: another contact"
grep -qxF -- "Source: $VELMORA_HOMEPAGE" "$copyright" || fail "copyright: another homepage"
for part in "$scratch"/tree/usr/libexec/velmora/*-dialog; do
  for address in "$VELMORA_CONTACT" "$VELMORA_HOMEPAGE"; do
    grep -qaF -- "$address" "$part" || fail "${part##*/} does not show $address"
  done
done
# The package's changelog is the repository's.
zcat "$scratch/tree/usr/share/doc/velmora/changelog.gz" | cmp -s - "$source_dir/packaging/changelog" ||
  fail "changelog.gz is not packaging/changelog"

# No tag of lintian's, pedantic ones included, but the spelling it finds inside the texts the
# programs print as they always have (lintian_expected).
lintian -E -I --pedantic --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1
grep -vE '^(#|$)' "$here/lintian_expected" >"$scratch/expected"
grep -vE -f "$scratch/expected" "$scratch/lintian.log" && fail "lintian: the lines above"
cat "$scratch/lintian.log"

[ "$failures" -eq 0 ] && echo "debian package: every check passed"
exit "$failures"
