#!/bin/sh
# The build's id generator: the names of a tool's templates become constants of TOOL::ids, and a
# template the programs could not load stops the build with the loader's message and no header.
#   dialog_ids_test.sh GENERATOR
generator=$1
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "$1"
  failures=$((failures + 1))
}

# Two scripts of one tool; the header holds the names of both, and nothing for numbers without one.
cat >"$scratch/main.dlg" <<'SCRIPT'
DIALOG 102 "Demo" 100 50
    PUSHBUTTON 2                "E&xit"  1 1 50 14
    EDIT       InputEdit=1000   ""       1 20 50 12
    LTEXT      -1               "Label"  1 40 50 8
END
SCRIPT
cat >"$scratch/picker.dlg" <<'SCRIPT'
DIALOG PickerTemplate=136 "Picker" 100 50
    LISTBOX    DirectoryList=1007  ""  1 1 50 40
END
SCRIPT
if ! "$generator" demo "$scratch/demo_ids.h" "$scratch/picker.dlg" "$scratch/main.dlg" \
     2>"$scratch/err"; then
  fail "good scripts refused: $(cat "$scratch/err")"
fi
constants=$(grep '^inline constexpr' "$scratch/demo_ids.h" 2>/dev/null)
expected='inline constexpr int kInputEdit = 1000;
inline constexpr int kPickerTemplate = 136;
inline constexpr int kDirectoryList = 1007;'
[ "$constants" = "$expected" ] || fail "constants written:
$constants"
grep -q '^namespace demo::ids {$' "$scratch/demo_ids.h" || fail "no namespace demo::ids"

# A name given twice across the two files: refused, with the file and the line.
cat >"$scratch/picker.dlg" <<'SCRIPT'
DIALOG PickerTemplate=136 "Picker" 100 50
    LISTBOX    InputEdit=1007  ""  1 1 50 40
END
SCRIPT
if "$generator" demo "$scratch/broken_ids.h" "$scratch/main.dlg" "$scratch/picker.dlg" \
   2>"$scratch/err"; then
  fail "a name given twice was accepted"
fi
[ "$(cat "$scratch/err")" = "resource script error: demo/picker.dlg:2: the name InputEdit is given twice" ] ||
  fail "message: $(cat "$scratch/err")"
[ ! -e "$scratch/broken_ids.h" ] || fail "a header was written for a broken script"

[ "$failures" -eq 0 ]
