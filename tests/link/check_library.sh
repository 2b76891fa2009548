#!/bin/sh
# Checks the linkage and hardening of the shipped shared object.
#   $1 the .so   $2 the list of names it must export   $3 readelf
#   $4 the SONAME it must carry (a file of that name beside it is the .so)
set -u
so=$1 expected=$2 readelf=$3 soname=$4
status=0
fail() { echo "FAIL: $*"; status=1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Defined global symbols of the dynamic table (strip symbol versions).
"$readelf" --dyn-syms -W "$so" |
  awk '$7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") && $8 != "" { sub(/@.*/, "", $8); print $8 }' |
  sort -u > "$tmp/exported"
sort -u "$expected" > "$tmp/expected"

missing=$(comm -13 "$tmp/exported" "$tmp/expected")
extra=$(comm -23 "$tmp/exported" "$tmp/expected")
[ -z "$missing" ] || fail "names not exported: $(echo $missing)"
[ -z "$extra" ] || fail "names exported but not listed: $(echo $extra)"
if grep -q '^_Z' "$tmp/exported"; then fail "C++-mangled names exported"; fi

# The name programs record and the loader looks for.
actual_soname=$("$readelf" -d -W "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$actual_soname" = "$soname" ] || fail "SONAME is '$actual_soname', not '$soname'"
[ "$(dirname "$so")/$soname" -ef "$so" ] || fail "no $soname beside $so"

# Run-time dependencies: libc and libm only.  The C library's own dynamic
# loader may be named as well: glibc on aarch64 keeps the stack canary there
# (__stack_chk_guard), and libc and libm depend on it themselves, so it adds
# nothing to what has to be present.
"$readelf" -d -W "$so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' > "$tmp/needed"
while read -r lib; do
  case $lib in
    libc.so*|libm.so*|ld-linux-*.so.*) ;;
    *) fail "unexpected run-time dependency $lib" ;;
  esac
done < "$tmp/needed"

# Every LOAD segment aligned for 16 KB pages.
"$readelf" -l -W "$so" | awk '$1 == "LOAD" { print $NF }' > "$tmp/align"
[ -s "$tmp/align" ] || fail "no LOAD segments found"
while read -r align; do
  [ $((align)) -ge 16384 ] || fail "LOAD segment aligned to $align, not 16 KB"
done < "$tmp/align"

# Nothing left unresolved except versioned references into the C library
# (weak hooks such as __gmon_start__ are allowed to stay unresolved).
"$readelf" --dyn-syms -W "$so" |
  awk '$7 == "UND" && $5 == "GLOBAL" && $8 != "" && $8 !~ /@GLIBC_/ { print $8 }' > "$tmp/unresolved"
[ -s "$tmp/unresolved" ] && fail "unresolved references: $(cat "$tmp/unresolved" | tr '\n' ' ')"

# Full RELRO: a read-only-after-relocation segment, and every relocation
# resolved at load time (BIND_NOW in FLAGS, NOW in FLAGS_1, or the old tag).
"$readelf" -l -W "$so" | grep -q '^ *GNU_RELRO ' || fail "no GNU_RELRO segment"
"$readelf" -d -W "$so" > "$tmp/dynamic"
grep -Eq '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*[[:space:]]NOW' "$tmp/dynamic" ||
  fail "no BIND_NOW: RELRO is only partial"

# Stack protector: the canary check's failure handler is referenced.
"$readelf" --dyn-syms -W "$so" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' |
  grep -qx '__stack_chk_fail' || fail "no stack protector (__stack_chk_fail not referenced)"

count=$(wc -l < "$tmp/exported")
[ $status -eq 0 ] && echo "ok: $soname, $count exported names, needs $(tr '\n' ' ' < "$tmp/needed" | sed 's/ $//');" \
  "full RELRO, stack protector"
exit $status
