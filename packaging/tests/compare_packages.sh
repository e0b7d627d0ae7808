#!/usr/bin/env bash
# Two Debian packages built from the same commit must be the same bytes:
#   compare_packages.sh DEB DEB
# On a difference, shows where: the archives' members, the file lists with their times, and
# the files whose contents differ.
set -u
first=$1
second=$2
cmp -s "$first" "$second" && { echo "packages are identical: $first $second"; exit 0; }
echo "FAILED: $first and $second differ"
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
diff <(ar tv "$first") <(ar tv "$second")
diff <(dpkg-deb -c "$first" | sed 's/ \{1,\}/ /g') <(dpkg-deb -c "$second" | sed 's/ \{1,\}/ /g')
diff <(dpkg-deb -I "$first") <(dpkg-deb -I "$second")
dpkg-deb -x "$first" "$scratch/a"
dpkg-deb -x "$second" "$scratch/b"
diff -rq "$scratch/a" "$scratch/b"
exit 1
