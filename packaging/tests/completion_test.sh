#!/usr/bin/env bash
# Drives the generated completion as bash does (COMP_WORDS split at "=" as COMP_WORDBREAKS
# splits them) and compares the answers:
#   completion_test.sh COMPLETION_SCRIPT
set -u
# shellcheck source=/dev/null
source "$1" || exit 1
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/folder one" "$scratch/folder-two"
: >"$scratch/file.txt"
: >"$scratch/fine.obj"
cd "$scratch" || exit 1
failures=0

# check "WORD WORD ... CURRENT" "EXPECTED ANSWERS": the last word is the one completed; words
# are separated by single blanks ("" as the last word completes an empty one).
check() {
  local line=$1 expected=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _velmora
  local actual
  actual=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' '|')
  expected=$(tr '|' '\n' <<<"$expected" | sort | tr '\n' '|')
  if [ "$actual" != "$expected" ]; then
    echo "FAILED: '$line': got '$actual', expected '$expected'"
    failures=$((failures + 1))
  fi
}

check "velmora t" "tidrak|tintra"
check "velmora " "tidrak|murkel|comment|tintra|ordix|ermino|run|info|--help|--version"
check "velmora --v" "--version"
check "velmora nosuch f" ""
check "velmora tidrak --d" "--delete-exe|--dry-run"
check "velmora tidrak --type " "vc|builder|c"
check "velmora tidrak --type = " "vc|builder|c"
check "velmora tidrak --type = b" "builder"
# After an option's value, an operand: tidrak's is a directory.
check "velmora tidrak --type vc f" "folder one|folder-two"
check "velmora tidrak --dry-run f" "folder one|folder-two"
check "velmora tidrak -- --" ""
check "velmora murkel --key-file f" "file.txt|fine.obj|folder one|folder-two"
check "velmora murkel --encrypt fi" "file.txt|fine.obj"
check "velmora comment --append file.txt fi" "file.txt|fine.obj"
check "velmora tintra 1 " ""
check "velmora ermino --h" "--help"
check "velmora run fi" "file.txt|fine.obj"
check "velmora run --e" "--explain"
check "velmora run --explain fi" "file.txt|fine.obj"
check "velmora info fo" "folder one|folder-two"

[ "$failures" -eq 0 ] && echo "completion: every case answered as expected"
exit "$failures"
