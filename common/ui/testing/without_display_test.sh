#!/bin/sh
# A dialog program started where no dialog can be shown: one line on standard error that names
# the command-line form, nothing on standard output, exit status 1 (not Qt's abort).
#   without_display_test.sh PROGRAM TOOL
program=$1
tool=$2
expected="$tool: no display to open the dialog on; the command line works without one: $tool --help"
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

# check NAME ENV-ARGUMENTS...: runs the program without arguments under `env ENV-ARGUMENTS`.
check() {
  name=$1
  shift
  env "$@" "$program" </dev/null >"$scratch/out" 2>"$scratch/err"
  status=$?
  if [ "$status" -ne 1 ] || [ -s "$scratch/out" ] || [ "$(cat "$scratch/err")" != "$expected" ]; then
    echo "$name: status $status, standard output:"
    cat "$scratch/out"
    echo "standard error:"
    cat "$scratch/err"
    failures=$((failures + 1))
  fi
}

# No display named at all (a console, an ssh session).
check no-display -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
# A platform that cannot start: Qt's fatal message is caught.
check unusable-platform QT_QPA_PLATFORM=no-such-platform

[ "$failures" -eq 0 ] && echo "$tool: both cases say so in one line and exit 1"
exit "$failures"
