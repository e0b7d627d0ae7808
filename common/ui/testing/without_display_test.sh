#!/bin/sh
# A dialog program started where no dialog can be shown: one line on standard error that names
# the command-line form, nothing on standard output, exit status 1 (not Qt's abort); where no
# display is named at all, without loading Qt.
#   without_display_test.sh PROGRAM TOOL [--qt-program]
# --qt-program: a program of the dialog layer alone (its demonstration), which links Qt.
program=$1
tool=$2
qt_program=${3:-}
expected="$tool: no display to open the dialog on; the command line works without one: $tool --help"
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

# check NAME EXPECTED ENV-ARGUMENTS...: runs the program without arguments under
# `env ENV-ARGUMENTS`; standard error must be EXPECTED.
check() {
  name=$1
  wanted=$2
  shift 2
  env "$@" "$program" </dev/null >"$scratch/out" 2>"$scratch/err"
  status=$?
  if [ "$status" -ne 1 ] || [ -s "$scratch/out" ] || [ "$(cat "$scratch/err")" != "$wanted" ]; then
    echo "$name: status $status, standard output:"
    cat "$scratch/out"
    echo "standard error:"
    cat "$scratch/err"
    failures=$((failures + 1))
  fi
}

# No display named at all (a console, an ssh session).
check no-display "$expected" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
# Where no display is named, the program says so without loading Qt (nor starting its dialog
# part, which would): the dynamic loader's record of every library it loads.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LD_DEBUG=libs LD_DEBUG_OUTPUT="$scratch/loader" \
  "$program" </dev/null >/dev/null 2>&1
if [ "$qt_program" = --qt-program ]; then
  :
elif ! ls "$scratch"/loader.* >/dev/null 2>&1; then
  echo "no-display without Qt: the loader wrote no record"
  failures=$((failures + 1))
elif grep -q 'libQt' "$scratch"/loader.*; then
  echo "no-display without Qt: Qt was loaded:"
  grep -h 'calling init:.*libQt' "$scratch"/loader.* | head -3
  failures=$((failures + 1))
fi
# A platform that cannot start: Qt's fatal message is caught, and its reason follows the line.
check unusable-platform "$expected
$tool: Qt: Could not find the Qt platform plugin \"no-such-platform\" in \"\"" \
  QT_QPA_PLATFORM=no-such-platform
# A display that cannot be reached, its name with a control character in it: the reason names
# it, escaped.
check unreachable-display "$expected
$tool: Qt: could not connect to display :no\\x1bsuch" \
  -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "DISPLAY=:no$(printf '\033')such"
# A Wayland display that is not there: Qt tries Wayland, then X11, and says why each failed.
check unreachable-wayland "$expected
$tool: Qt: Failed to create wl_display (No such file or directory); could not connect to display" \
  -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=no-such-wayland-display XDG_RUNTIME_DIR="$scratch"

[ "$failures" -eq 0 ] && echo "$tool: every case says so, with Qt's reason where Qt was asked, and exits 1"
exit "$failures"
