// Whether an approximation with an error bound rounds unambiguously: the
// test after each fast evaluation.
#pragma once

#include <cstdint>

#include "elementary/binary64.h"

namespace wsj::elementary {

// True when every number within err of hi + lo rounds to hi.  Needs hi
// positive and at least 2^-960, and hi + lo normalised (|lo| <= ulp(hi) / 2,
// as fast_two_sum leaves it).  The comparisons are exact decisions: half an
// ulp is a double, and rounding is monotonic, so lo + err < half implies
// the same of the exact sum.
inline bool rounds_to_hi(double hi, double lo, double err) {
  const uint64_t bits = bits_of(hi);
  constexpr uint64_t kExponentField = uint64_t{0x7FF} << 52;
  constexpr uint64_t kFractionField = (uint64_t{1} << 52) - 1;
  const double half_ulp_above = from_bits((bits & kExponentField) - (uint64_t{53} << 52));
  // Below a power of two the doubles lie twice as close.
  const double half_ulp_below = (bits & kFractionField) == 0 ? half_ulp_above * 0.5 : half_ulp_above;
  return lo + err < half_ulp_above && lo - err > -half_ulp_below;
}

}  // namespace wsj::elementary
