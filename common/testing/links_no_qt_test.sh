#!/bin/sh
# A command-line program neither links nor loads Qt: no Qt library among the libraries it needs,
# its own and theirs (ldd follows them all). With --expect-qt the other way round, for a dialog
# part, so that a pattern that matched nothing would not pass unnoticed.
#   links_no_qt_test.sh [--expect-qt] PROGRAM
expect_qt=false
if [ "$1" = --expect-qt ]; then
  expect_qt=true
  shift
fi
program=$1
libraries=$(ldd "$program") || { echo "ldd $program failed"; exit 1; }
qt=$(printf '%s\n' "$libraries" | grep -E '^[[:space:]]*libQt[0-9]*[A-Za-z]*\.so')
if $expect_qt; then
  [ -n "$qt" ] || { echo "$program links no Qt library:"; printf '%s\n' "$libraries"; exit 1; }
  echo "$program links Qt"
  exit 0
fi
if [ -n "$qt" ]; then
  echo "$program links Qt:"
  printf '%s\n' "$qt"
  exit 1
fi
echo "$program links no Qt library"
