#!/bin/sh
# Runs the interposition programs (tests/link/interposition.c): the
# reference, linked to the library alone, then each program linked beside
# wrong definitions of the library's other exported names; every one must
# print the reference's lines.  A cross-built program runs under
# $WSJ_EMULATOR.
#   $1 the reference program   $2... the programs with wrong definitions
set -u
reference=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
${WSJ_EMULATOR:-} "$reference" > "$tmp/reference" || { cat "$tmp/reference"; echo "FAIL: the reference failed"; exit 1; }
status=0
for program in "$@"; do
  ${WSJ_EMULATOR:-} "$program" > "$tmp/interposed"
  ran=$?
  if [ $ran -ne 0 ] || ! diff -u "$tmp/reference" "$tmp/interposed"; then
    echo "FAIL: $(basename "$program") (exit status $ran) differs from the reference"
    status=1
  fi
done
[ $status -eq 0 ] && echo "ok: $(($(wc -l < "$tmp/reference") - 1)) results unchanged by the programs' own definitions in $# programs"
exit $status
