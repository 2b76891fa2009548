// The two evaluations of ln x behind elementary::log, shared with the
// functions built on it.
#pragma once

#include <cstdint>

#include "elementary/binary64.h"
#include "elementary/constants_table.h"
#include "elementary/double_double.h"
#include "elementary/fixed_point.h"

namespace wsj::elementary {

// ln x = value.hi + value.lo within `error` (absolute), for positive finite
// x (derivation in log.cpp).
struct LogApproximation {
  DoubleDouble value;
  double error;
};
LogApproximation log_near(double x);

// ln x for positive finite x in F limbs of fraction, within `error` units.
template <int F>
struct FixedLog {
  Fixed<F> value;
  uint64_t error;
};

// log x = e ln 2 + 2 atanh(z), x = 2^e m with m in [0.75, 1.5) and
// z = (m - 1) / (m + 1) = (M - 2^s) / (M + 2^s) for the integer
// significand M = m 2^s, |z| <= 0.2.  Errors in units: z below 1 (one
// division), so atanh(z) below 1.05; each power z^(2j+1) below 2 (one
// product with z^2 each, z^2 itself below 2 off), each term of the sum one
// more for its division, the tail after the first vanishing power below 3;
// doubled for 2 atanh; e times the truncated ln 2 below |e|.
template <int F>
FixedLog<F> log_fixed(double x) {
  const uint64_t bits = bits_of(x);
  const int biased = biased_exponent(x);
  uint64_t significand = bits & ((uint64_t{1} << 52) - 1);
  if (biased != 0) significand |= uint64_t{1} << 52;
  const int exponent = (biased != 0 ? biased : 1) - 1075;  // x = significand 2^exponent
  int s = bit_length(significand) - 1;                     // m = significand / 2^s in [1, 2)
  if (s >= 1 && (significand >> (s - 1)) == 3) ++s;        // m >= 1.5: take m / 2 instead
  const int e = exponent + s;
  const uint64_t unit = uint64_t{1} << s;
  Fixed<F> z = significand >= unit ? ratio<F>(significand - unit, significand + unit)
                                   : ratio<F>(unit - significand, significand + unit);
  z.negative = significand < unit && !is_zero(z);

  const Fixed<F> z_square = multiply(z, z);
  Fixed<F> power = z;
  Fixed<F> sum = z;
  uint64_t terms = 0;
  for (uint32_t j = 1;; ++j) {
    power = multiply(power, z_square);
    if (is_zero(power)) break;
    sum = add(sum, divide_small(power, 2 * j + 1));
    ++terms;
  }
  Fixed<F> result = add(sum, sum);
  Fixed<F> multiple = multiply_small(truncated<F>(kFixedLn2), static_cast<uint32_t>(e < 0 ? -e : e));
  multiple.negative = e < 0 && !is_zero(multiple);
  result = add(result, multiple);
  const uint64_t e_magnitude = static_cast<uint64_t>(e < 0 ? -e : e);
  return {result, 2 * (3 * terms + 6) + e_magnitude + 2};
}

}  // namespace wsj::elementary
