#!/bin/sh
# Runs the fingerprint program of this build and of a peer build (a command:
# the aarch64 program under qemu, the musl program, the WebAssembly program
# under Node, or `cat` of a recorded listing) and fails on any differing line.  A cross-built program of this build runs
# under $WSJ_EMULATOR.
set -u
native=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
${WSJ_EMULATOR:-} "$native" > "$tmp/native" || { echo "FAIL: native fingerprint program failed"; exit 1; }
"$@" > "$tmp/peer" || { echo "FAIL: peer fingerprint program failed"; exit 1; }
if ! diff -u "$tmp/native" "$tmp/peer"; then
  echo "FAIL: fingerprints differ from the peer build ($*)"
  exit 1
fi
echo "ok: $(wc -l < "$tmp/native") fingerprints identical"
