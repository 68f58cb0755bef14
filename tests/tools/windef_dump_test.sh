#!/usr/bin/env bash
# windef_dump refuses what cannot be a window definition resource with a
# message and exit status 1: input without end, input over its limit, and
# files it cannot open or read. It never aborts, and it still prints a
# resource that it can read.
set -u
tool=$1
resource=$2
work=$(mktemp -d) || { echo "windef_dump_test: FAILED: no temporary folder" >&2; exit 1; }
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
failures=0

# expect WHAT STATUS TEXT FILE: the tool on FILE exits with STATUS and its
# standard error holds TEXT.
expect() {
  local what=$1 status=$2 text=$3 file=$4 stderr got
  stderr=$(timeout 20 "$tool" "$file" 2>&1 >/dev/null)
  got=$?
  if [[ $got -ne $status || "$stderr" != *"$text"* ]]; then
    echo "FAIL: $what: exit status $got, standard error '$stderr' (want $status and '$text')"
    failures=$((failures + 1))
  else
    echo "ok: $what: '$stderr'"
  fi
}

expect "a directory" 1 "cannot read" "$work"
expect "a missing file" 1 "cannot open" "$work/missing"
if [[ $(id -u) -ne 0 ]]; then  # root reads every file
  echo "x" >"$work/unreadable" && chmod 000 "$work/unreadable"
  expect "an unreadable file" 1 "cannot open" "$work/unreadable"
fi

# 64 MiB through a pipe, far over any limit; a tool without one reads it all.
stderr=$(head -c $((64 << 20)) /dev/zero | timeout 20 "$tool" /dev/stdin 2>&1 >/dev/null)
status=$?
limit=$(sed -n 's/.*larger than \([0-9]*\) bytes.*/\1/p' <<<"$stderr")
if [[ $status -ne 1 || -z "$limit" ]]; then
  echo "FAIL: 64 MiB of input: exit status $status, standard error '$stderr' (want 1 and the limit named)"
  exit 1  # /dev/zero would fill the memory
fi
echo "ok: 64 MiB of input: '$stderr'"

expect "a device without end" 1 "larger than" /dev/zero

# A file of the size the tool names is read (zeros make an empty
# definition); one byte more is not.
truncate -s "$limit" "$work/at-limit"
expect "a file at the limit" 0 "" "$work/at-limit"
truncate -s $((limit + 1)) "$work/over-limit"
expect "a file over the limit" 1 "larger than" "$work/over-limit"

if ! output=$("$tool" "$resource") || [[ "$output" != *'window "P2$WINDOW"'* ]]; then
  echo "FAIL: the program's resource is not printed"; failures=$((failures + 1))
fi
exit $((failures > 0))
