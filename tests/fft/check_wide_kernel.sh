#!/bin/sh
# Checks that the 256-bit transform kernels are what they claim to be:
#   - their object uses 256-bit (ymm) registers throughout, whichever
#     compiler built it (a compiler that ignored the unit's AVX2 options
#     would leave 128-bit code behind);
#   - it contains no fused multiply-add (the unit is built with FMA off);
#   - it defines no global symbol but wide_vector_kernels, so no AVX2 copy
#     of an inline function can be picked by the linker for another unit
#     and run on a processor without AVX2;
#   - the shipped library contains the wide code.
#   $1 objdump   $2 nm   $3 the shared library   $4 the wide kernels' object
set -u
objdump=$1 nm=$2 so=$3 object=${4:-}
[ -f "$object" ] || { echo "FAIL: no object of the wide kernels ('$object')"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Instruction lines of a disassembly (GNU and LLVM objdump layouts).
instructions() {
  "$objdump" -d --no-show-raw-insn "$1" | awk -F'\t' 'NF >= 2 && $1 ~ /^ *[0-9a-f]+: *$/ { $1 = ""; print }'
}
instructions "$object" > "$tmp/object" || { echo "FAIL: $objdump could not read $object"; exit 1; }
total=$(wc -l < "$tmp/object")
[ "$total" -gt 1000 ] || { echo "FAIL: only $total instructions in $object"; exit 1; }
# The butterflies' packed products and sums run on ymm registers: most of
# them (the rest are the lane-by-lane edges), and many (whatever else a
# build adds, such as sanitizer checks).
grep -E '(^|[[:space:]])v?(mul|add|sub)pd[[:space:]]' "$tmp/object" > "$tmp/arithmetic"
arithmetic=$(wc -l < "$tmp/arithmetic")
wide=$(grep -c 'ymm' "$tmp/arithmetic")
[ "$wide" -gt 500 ] && [ $((2 * wide)) -gt "$arithmetic" ] ||
  { echo "FAIL: $wide of $arithmetic packed multiplications and additions use ymm registers"; exit 1; }
if grep -qE '(^|[[:space:]])vfn?m(add|sub)[a-z0-9]*' "$tmp/object"; then
  echo "FAIL: fused multiply-add in $object"
  exit 1
fi

"$nm" --defined-only --extern-only "$object" | awk 'NF >= 3 { print $3 }' > "$tmp/globals"
if [ "$(cat "$tmp/globals")" != "_ZN3wsj19wide_vector_kernelsEv" ]; then
  echo "FAIL: $object defines global symbols other than wsj::wide_vector_kernels:"
  cat "$tmp/globals"
  exit 1
fi

in_library=$(instructions "$so" | grep -E '(^|[[:space:]])v?(mul|add|sub)pd[[:space:]]' | grep -c 'ymm')
[ "$in_library" -ge "$wide" ] || { echo "FAIL: $so holds $in_library ymm products and sums, the object $wide"; exit 1; }
echo "ok: $wide of $arithmetic packed products and sums on ymm registers, no fused multiply-add, one global symbol"
