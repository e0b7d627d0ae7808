#!/usr/bin/env bash
# Drives the generated completion as bash does, with bash-completion loaded (COMP_LINE and
# COMP_POINT at the line's end, COMP_WORDS split at blanks and at "=" as COMP_WORDBREAKS splits
# them), and compares the answers:
#   completion_test.sh COMPLETION_SCRIPT
set -u
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck source=/dev/null
source "$1" || exit 1
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/folder one" "$scratch/folder-two"
: >"$scratch/file.txt"
: >"$scratch/fine.obj"
cd "$scratch" || exit 1
failures=0

# check "COMMAND LINE" "EXPECTED ANSWERS": the line as typed, the cursor at its end.
check() {
  local line=$1 expected=$2 word
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  for word in $line; do
    while [[ $word == *=* ]]; do
      [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
      COMP_WORDS+=("=")
      word=${word#*=}
    done
    [[ -n $word ]] && COMP_WORDS+=("$word")
  done
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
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
check "velmora " "tidrak|murkel|comment|tintra|ordix|ermino|run|info|-h|--help|-V|--version"
check "velmora --v" "--version"
check "velmora -" "-h|--help|-V|--version"
check "velmora nosuch f" ""
check "velmora tidrak --d" "--delete-exe|--dry-run"
check "velmora tidrak --type " "vc|builder|c"
check "velmora tidrak --type=" "vc|builder|c"
check "velmora tidrak --type=b" "builder"
# After an option's value, an operand: tidrak's is a directory.
check "velmora tidrak --type vc f" "folder one|folder-two"
check "velmora tidrak --type=vc f" "folder one|folder-two"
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
# A redirection is bash-completion's: a file name, whatever the tool's table says.
check "velmora tintra 1 >fi" "file.txt|fine.obj"

[ "$failures" -eq 0 ] && echo "completion: every case answered as expected"
exit "$failures"
