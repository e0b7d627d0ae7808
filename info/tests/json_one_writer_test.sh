#!/bin/sh
# info --json and tidrak --projects --json write a name through the one JSON writer: a folder
# named with U+202E, U+009B, DEL and a byte that is not UTF-8 comes out of both the same, each
# control as a \u escape and the stray byte as U+FFFD, and neither line holds one of them raw.
#   json_one_writer_test.sh INFO TIDRAK FIXTURE_IMAGE_WRITER
set -u
info=$1
tidrak=$2
writer=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/json-one-writer-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

name=$(printf 'app\342\200\256gpj\302\233x\177y\377z')
escaped=$(printf 'app\\u202egpj\\u009bx\\u007fy\357\277\275z')
mkdir -p "$work/$name/node_modules"
: >"$work/$name/package.json"
"$writer" image "$work/$name/v.dll" || exit 1

"$tidrak" --projects --json "$work" >"$work/tidrak.json" 2>"$work/tidrak.err"
"$info" --json "$work/$name/v.dll" >"$work/info.json" 2>"$work/info.err"

for tool in tidrak info; do
    case $tool in
    tidrak) expected="\"path\":\"$work/$escaped\"," ;;
    info) expected="\"path\":\"$work/$escaped/v.dll\"," ;;
    esac
    if ! grep -qF -- "$expected" "$work/$tool.json"; then
        echo "FAIL $tool --json: no $expected in:"
        cat "$work/$tool.json" "$work/$tool.err"
        failures=$((failures + 1))
    fi
    raw=$(printf '\342\200\256|\302\233|\177|\377')
    if LC_ALL=C grep -qE -- "$raw" "$work/$tool.json"; then
        echo "FAIL $tool --json: a control or a stray byte is written raw"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "json_one_writer: both tools write the name alike"
exit "$failures"
