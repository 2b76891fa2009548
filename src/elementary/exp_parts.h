// The two evaluations of e^x behind elementary::exp, shared with the
// functions built on it.
#pragma once

#include <cstdint>

#include "elementary/constants_table.h"
#include "elementary/fixed_point.h"

namespace wsj::elementary {

// (hi + lo) * 2^exponent, hi + lo normalised and within [0.99, 2.01].
struct ScaledDoubleDouble {
  double hi;
  double lo;
  int exponent;
};

// e^x, and e^(x_hi + x_lo) for |x_lo| <= 2^-40, for |x|, |x_hi| <= 746, with
// an absolute error on hi + lo of at most kExpNearOneError (derivation in
// exp.cpp).
ScaledDoubleDouble exp_near_one(double x);
ScaledDoubleDouble exp_near_one(double x_hi, double x_lo);
inline constexpr double kExpNearOneError = 0x1p-67;

// value * 2^exponent with |value - e^x / 2^exponent| <= error units.
template <int F>
struct FixedExp {
  Fixed<F> value;
  uint64_t error;
  int exponent;
};

// e^x for |x| < 1100 in F limbs of fraction: x = k ln 2 + r with
// 0 <= r < ln 2, then the Taylor series of e^r until its terms vanish.
// Errors in units, against the exact e^x: r is x - k times the truncated
// ln 2, off by at most |k| units, which moves e^r < 2 by at most 2 |k|; the
// terms and their tail as for_each_taylor_term gives them.
template <int F>
FixedExp<F> exp_fixed(const Fixed<F> &x) {
  const Fixed<F> ln2 = truncated<F>(kFixedLn2);
  // Nearest guess of k from the leading limbs, then exact corrections.
  const double leading = static_cast<double>(x.limb[F]) + static_cast<double>(x.limb[F - 1]) * 0x1p-32;
  int k = static_cast<int>((x.negative ? -leading : leading) * 1.4426950408889634);
  const auto multiple = [&ln2](int count) {
    Fixed<F> m = multiply_small(ln2, static_cast<uint32_t>(count < 0 ? -count : count));
    m.negative = count < 0;
    return m;
  };
  Fixed<F> r = subtract(x, multiple(k));
  while (r.negative) {
    r = add(r, ln2);
    --k;
  }
  while (compare_magnitudes(r, ln2) >= 0) {
    r = subtract(r, ln2);
    ++k;
  }
  Fixed<F> sum;
  sum.limb[F] = 1;
  const uint64_t terms = for_each_taylor_term(r, [&sum](uint32_t, const Fixed<F> &term) { sum = add_magnitudes(sum, term); });
  const uint64_t k_magnitude = static_cast<uint64_t>(k < 0 ? -k : k);
  return {sum, 4 * terms + 16 + 2 * k_magnitude, k};
}

}  // namespace wsj::elementary
