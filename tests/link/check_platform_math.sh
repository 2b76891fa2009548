#!/bin/sh
# Checks that the shipped shared object takes no mathematical function from
# the platform whose result could differ between C libraries: of the C
# library's <math.h> functions it may import only those that are exact by
# definition (IEEE 754 square root and the operations that only move
# exponents, signs and bits).  Every other function that enters a result
# is the library's own (src/elementary).
#   $1 nm   $2 the .so
set -u
nm=$1 so=$2

# Exact: correctly rounded by IEEE 754 (sqrt) or free of rounding.
exact="sqrt fabs copysign floor ceil trunc round lround llround rint lrint llrint nearbyint
fmin fmax fdim fmod remainder remquo modf frexp ldexp scalbn scalbln ilogb logb nextafter
nexttoward nan isnan isinf finite"
# Rounded: results that may differ from one libm to another.
rounded="exp exp2 exp10 expm1 log log2 log10 log1p pow pow10 sin cos tan sincos asin acos atan
atan2 sinh cosh tanh asinh acosh atanh cbrt hypot erf erfc lgamma tgamma gamma j0 j1 jn
y0 y1 yn fma"

status=0
imported=$("$nm" -D --undefined-only "$so" | awk '{ sub(/@.*/, "", $NF); print $NF }' | sort -u)
for name in $imported; do
  base=${name%[fl]}
  for candidate in $name $base; do
    case " $(echo $rounded) " in
      *" $candidate "*) echo "FAIL: imports $name from the platform's libm"; status=1; break ;;
    esac
  done
done
used=$(for name in $imported; do
  case " $(echo $exact) " in *" $name "*) printf '%s ' "$name" ;; esac
done)
[ $status -eq 0 ] && echo "ok: of libm only exact functions: ${used:-none}"
exit $status
