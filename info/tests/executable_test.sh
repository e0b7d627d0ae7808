#!/bin/sh
# The info program as a shell starts it: how arguments are split, the exit status (always 0
# with one argument), and that everything goes to standard output; --all and --json with their
# statuses and their reasons on standard error.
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

# check_status NAME STATUS EXPECTED_ERR -- ARGUMENTS...: the status and standard error exactly;
# standard output must be empty unless the status is 0.
check_status() {
    name=$1
    expected_status=$2
    expected_err=$3
    shift 4
    "$info" "$@" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne "$expected_status" ]; then
        echo "FAIL $name: exit status $status, not $expected_status"
        failures=$((failures + 1))
    fi
    if [ "$(cat "$work/err")" != "$expected_err" ]; then
        echo "FAIL $name: standard error: $(cat "$work/err")"
        failures=$((failures + 1))
    fi
    if [ "$expected_status" -ne 0 ] && [ -s "$work/out" ]; then
        echo "FAIL $name: wrote to standard output"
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
check "--json alone is a file name" "$work/none" -- --json

check_status "--all" 0 "" -- --all "$image"
grep -q '^  FileVersion      : 1.2.3.4$' "$work/out" || { echo "FAIL --all: no FileVersion line"; failures=$((failures + 1)); }
check_status "--json" 0 "" -- --json "$image"
grep -q '"file_version":"1.2.3.4"' "$work/out" || { echo "FAIL --json: no file version"; failures=$((failures + 1)); }
check_status "--json missing file" 1 "info: $work/missing.exe: No such file or directory" -- --json "$work/missing.exe"
check_status "--all two files" 2 "usage: info [--] FILE
       info --all [--] FILE
       info --json [--] FILE...

options:
  --all   print the fixed part, the translations and every string table
  --json  print the same as one JSON object a line, for each FILE" -- --all "$image" "$image"

# --json over several files: each line as a call for that file alone prints it, in order, and
# the reasons of the files without information on standard error.
"$info" --json "$image" >"$work/one"
cat "$work/one" "$work/one" >"$work/two"
"$info" --json "$image" "$work/missing.exe" "$0" "$image" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -ne 1 ] || ! cmp -s "$work/out" "$work/two" ||
    [ "$(cat "$work/err")" != "info: $work/missing.exe: No such file or directory
info: $0: no version information (not a PE image, or no version resource in it)" ]; then
    echo "FAIL --json several files: exit status $status, standard error: $(cat "$work/err")"
    diff "$work/two" "$work/out" | head -5
    failures=$((failures + 1))
fi

# A report that did not all get written is no success: a script must not take a cut one for it.
if [ -c /dev/full ]; then
    for option in --all --json; do
        "$info" "$option" "$image" >/dev/full 2>"$work/err"
        status=$?
        if [ "$status" -ne 1 ] ||
            [ "$(cat "$work/err")" != "info: standard output: No space left on device" ]; then
            echo "FAIL $option into a full device: exit status $status, $(cat "$work/err")"
            failures=$((failures + 1))
        fi
    done
    "$info" --json "$image" "$image" >/dev/full 2>"$work/err"
    status=$?
    if [ "$status" -ne 1 ] ||
        [ "$(cat "$work/err")" != "info: standard output: No space left on device" ]; then
        echo "FAIL --json two files into a full device: exit status $status, $(cat "$work/err")"
        failures=$((failures + 1))
    fi
else
    echo "skipped: the report into a full device (no /dev/full)"
fi

# A file the user may not read. Root reads everything, so the check runs as nobody when it can.
locked="$work/locked.dll"
cp "$image" "$locked"
chmod 0 "$locked"
if [ "$(id -u)" -ne 0 ]; then
    check_status "--all unreadable" 1 "info: $locked: Permission denied" -- --all "$locked"
elif command -v setpriv >/dev/null && cp "$info" "$work/info" && chmod 755 "$work" "$work/info" &&
    setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    info_as_root=$info
    info="setpriv"
    check_status "--all unreadable, as nobody" 1 "info: $locked: Permission denied" -- \
        --reuid=65534 --regid=65534 --clear-groups "$work/info" --all "$locked"
    check "one argument, unreadable, as nobody" "$work/none" -- \
        --reuid=65534 --regid=65534 --clear-groups "$work/info" "$locked"
    info=$info_as_root
else
    echo "skipped: the unreadable file (root, and setpriv cannot change to nobody)"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "all checks passed"
