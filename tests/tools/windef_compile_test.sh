#!/usr/bin/env bash
# windef_compile as run: the program's text compiles to what windef_dump
# --text gives back; a broken text is refused with FILE:LINE:COLUMN and the
# output file keeps its old bytes, with no temporary file left beside it.
set -u
compile=$1 dump=$2 text=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$compile" "$text" "$work/out.bin" || fail "the program's text does not compile"
"$dump" --text "$work/out.bin" >"$work/again.txt" || fail "windef_dump --text failed"
"$compile" "$work/again.txt" "$work/again.bin" && cmp -s "$work/out.bin" "$work/again.bin" ||
  fail "the dumped text does not compile to the same bytes"

printf 'key "K"\nwindow "W"\n  size 10 x\n' >"$work/broken.txt"
cp "$work/out.bin" "$work/kept.bin"
stderr=$("$compile" "$work/broken.txt" "$work/kept.bin" 2>&1)
status=$?
[[ $status -eq 1 && "$stderr" == "$work/broken.txt:3:11: expected a number"* ]] ||
  fail "broken text: status $status, '$stderr'"
cmp -s "$work/out.bin" "$work/kept.bin" || fail "the output file changed on an error"
[[ $(ls "$work" | grep -c '^kept.bin') -eq 1 ]] || fail "a temporary file was left: $(ls "$work")"
echo "ok"
