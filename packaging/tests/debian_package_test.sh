#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks its control fields and its file
# list; with lintian installed, the package must have no error either:
#   debian_package_test.sh BUILD_DIR APPLICATION_ID_PREFIX
set -u
build=$1
prefix_id=$2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
deb=$(ls "$scratch"/velmora_*.deb 2>/dev/null)
[ -f "$deb" ] || { fail "no velmora_*.deb"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora ] || fail "Package: $(field Package)"
[ "$(field Section)" = devel ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Depends | grep -q 'libqt6widgets6' || fail "Depends misses Qt Widgets: $(field Depends)"
field Depends | grep -q 'libglib2.0-0' || fail "Depends misses GLib: $(field Depends)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"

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
  expect_file "usr/share/applications/$prefix_id$tool.desktop" -rw-r--r--
  expect_file "usr/share/metainfo/$prefix_id$tool.metainfo.xml" -rw-r--r--
  expect_file "usr/share/icons/hicolor/scalable/apps/$prefix_id$tool.svg" -rw-r--r--
  expect_file "usr/share/icons/hicolor/48x48/apps/$prefix_id$tool.png" -rw-r--r--
done
expect_file usr/share/bash-completion/completions/velmora -rw-r--r--
expect_file usr/share/doc/velmora/copyright -rw-r--r--
expect_file usr/share/doc/velmora/changelog.gz -rw-r--r--
# Nothing outside /usr, nothing that a Debian package of its own could also ship in bin or in
# the man pages' common names, and every folder readable.
grep -v ' \./usr/' "$scratch/contents" | grep -vx 'drwxr-xr-x root/root ./' &&
  fail "files outside /usr"
grep -E ' \./usr/(bin/[^v]|share/man/man1/[^v])' "$scratch/contents" && fail "generic names"
grep '^d' "$scratch/contents" | grep -v '^drwxr-xr-x ' && fail "folders with other modes"
# Debug info is stripped.
dpkg-deb -x "$deb" "$scratch/tree"
file "$scratch/tree/usr/libexec/velmora/tidrak" | grep -q ', stripped' || fail "tidrak not stripped"

if command -v lintian >/dev/null; then
  # Errors fail; warnings are shown for a person to read.
  lintian --fail-on error --no-tag-display-limit "$deb" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log"; fail "lintian found errors"; }
  cat "$scratch/lintian.log"
else
  echo "lintian is not installed; its check is skipped"
fi

[ "$failures" -eq 0 ] && echo "debian package: every check passed"
exit "$failures"
