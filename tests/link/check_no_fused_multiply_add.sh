#!/bin/sh
# Checks that the shipped shared object contains no fused multiply-add or
# multiply-subtract instruction: every product of the numeric code is rounded
# before it is added, so one fused instruction (a*b+c rounded once) would
# change results.  Compilers emit them on their own where the target has
# them (AArch64 always; x86-64 with FMA enabled), even for vector types.
#   $1 the .so   $2 objdump for the .so's architecture
set -u
so=$1 objdump=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One mnemonic per instruction line of the disassembly.
"$objdump" -d --no-show-raw-insn "$so" > "$tmp/disassembly" || { echo "FAIL: $objdump could not read $so"; exit 1; }
awk -F'\t' 'NF >= 2 && $1 ~ /^ *[0-9a-f]+: *$/ { split($2, word, " "); print word[1] }' "$tmp/disassembly" > "$tmp/mnemonics"
count=$(wc -l < "$tmp/mnemonics")
[ "$count" -gt 1000 ] || { echo "FAIL: only $count instructions disassembled"; exit 1; }

# The disassembly must be of the right architecture: it has to show the
# plain floating-point multiplications the library is made of.
grep -qxE 'v?mulpd|v?mulsd|fmul' "$tmp/mnemonics" || { echo "FAIL: no floating-point multiplication found"; exit 1; }

# x86-64 FMA3/FMA4: vfmadd*, vfmsub*, vfnmadd*, vfnmsub*, vfmaddsub*,
# vfmsubadd*; AArch64: fmla, fmls (vector, by element too), fmadd, fmsub,
# fnmadd, fnmsub (scalar), fmad, fmsb (SVE), fmlal*/fmlsl* (half precision).
grep -nE '^(vf(n)?m(add|sub)[a-z0-9]*|fml[as][a-z0-9]*|fn?m(add|sub)|fmad|fmsb)$' "$tmp/mnemonics" > "$tmp/fused"
if [ -s "$tmp/fused" ]; then
  echo "FAIL: fused multiply-add instructions in $so:"
  sort "$tmp/fused" | cut -d: -f2 | sort | uniq -c
  exit 1
fi
echo "ok: $count instructions, none fused"
