#!/bin/sh
# The info program as a shell starts it: how arguments are split, the exit status (always 0),
# and that everything goes to standard output.
#   executable_test.sh INFO FIXTURE_IMAGE_WRITER
set -u
info=$1
writer=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/info-executable-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME EXPECTED_STDOUT_FILE -- ARGUMENTS...
check() {
    name=$1
    expected=$2
    shift 3
    "$info" "$@" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL $name: exit status $status"
        failures=$((failures + 1))
    fi
    if ! cmp -s "$work/out" "$expected"; then
        echo "FAIL $name: standard output differs"
        diff "$expected" "$work/out" | head -20
        failures=$((failures + 1))
    fi
    if [ -s "$work/err" ]; then
        echo "FAIL $name: wrote to standard error"
        failures=$((failures + 1))
    fi
}

printf 'syntax : info filename.exe\n' >"$work/syntax"
printf 'no information was available for the specified file.\n' >"$work/none"
printf 'Original filename : sample.dll\nInernal name : sample\nVersion : 1.2.3.4\nDescription : Sample library\nProduct name : Velmora Sample\nProduct version : 1.2\nCompany : Velmora Test Works\nCopyright : Copyright (C) 2024 Velmora Test Works\n\ninfo - version information viewer, Velmora collection\n' >"$work/all"

mkdir "$work/Program Files"
image="$work/Program Files/my app.dll"
"$writer" image "$image" || { echo "FAIL: cannot write the image"; exit 1; }

check "no argument" "$work/syntax" --
check "two arguments" "$work/syntax" -- a.exe b.exe
check "missing file" "$work/none" -- "$work/missing.exe"
check "quoted path with blanks" "$work/all" -- "$image"
# shellcheck disable=SC2086 # split on purpose, as an unquoted path is
check "unquoted path with blanks" "$work/syntax" -- $image
check "this script" "$work/none" -- "$0"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "all checks passed"
