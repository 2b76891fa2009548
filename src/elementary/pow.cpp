// x^y, correctly rounded, with the special values of C's pow: e^(y ln x)
// from the double-double logarithm and exponential with their error
// bounds and the exact rounding test; in doubt, both in 256-bit fixed point
// (1024 bits behind them).  Powers whose exact value has at most 64
// significant bits (small integer or dyadic exponents of perfect powers)
// are formed exactly: they include every power that is a midpoint between
// doubles, where only the exact value rounds right.
#include <cmath>
#include <cstdint>
#include <optional>

#include "elementary/binary64.h"
#include "elementary/double_double.h"
#include "elementary/elementary.h"
#include "elementary/exp_parts.h"
#include "elementary/log_parts.h"
#include "elementary/rounding_test.h"

namespace wsj::elementary {
namespace {

// y ln x beyond these gives +inf or +0 for certain (as in exp).
constexpr double kZeroBelow = -745.14;
constexpr double kInfinityAbove = 709.79;
constexpr double kFastLowest = -708.39;
constexpr double kFastHighest = 709.78;

struct Parts {
  uint64_t significand;  // odd, or 0
  int exponent;
};

// x = significand 2^exponent with an odd significand (finite x != 0).
Parts odd_parts(double x) {
  const uint64_t bits = bits_of(x);
  const int biased = biased_exponent(x);
  uint64_t significand = bits & ((uint64_t{1} << 52) - 1);
  if (biased != 0) significand |= uint64_t{1} << 52;
  int exponent = (biased != 0 ? biased : 1) - 1075;
  while ((significand & 1) == 0) {
    significand >>= 1;
    ++exponent;
  }
  return {significand, exponent};
}

bool is_integer(double y) {
  if (biased_exponent(y) >= 1075) return true;  // |y| >= 2^52 (infinities excluded by the caller)
  if (y == 0.0) return true;
  const Parts p = odd_parts(y);
  return p.exponent >= 0;
}

bool is_odd_integer(double y) {
  if (y == 0.0 || biased_exponent(y) >= 1076) return false;  // |y| >= 2^53: even
  const Parts p = odd_parts(y);
  return p.exponent == 0;
}

// x^n exactly for x > 0 and 1 <= n <= 64 when the odd significand's n-th
// power fits 64 bits and the result is a normal double: rounded once, ties
// to even.
std::optional<double> exact_integer_power(double x, double y) {
  if (!(y >= 1.0 && y <= 64.0) || !is_integer(y)) return std::nullopt;
  const Parts p = odd_parts(x);
  const int n = static_cast<int>(y);
  uint64_t power = 1;
  for (int i = 0; i < n; ++i) {
    if (power > UINT64_MAX / p.significand) return std::nullopt;
    power *= p.significand;
  }
  const int64_t exponent = static_cast<int64_t>(p.exponent) * n;
  const int length = bit_length(power);
  const int shift = length > 53 ? length - 53 : 0;
  uint64_t kept = power >> shift;
  if (shift > 0) {
    const uint64_t rest = power & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  }
  const int64_t top = exponent + shift + bit_length(kept) - 1;
  if (top < -1022 || top > 1023) return std::nullopt;
  // kept (at most 2^53) times 2^(exponent + shift), in two exact steps.
  const int64_t scale = exponent + shift;
  const int64_t first = scale < -1000 ? -1000 : (scale > 1000 ? 1000 : scale);
  return static_cast<double>(kept) * power_of_two(static_cast<int>(first)) *
         power_of_two(static_cast<int>(scale - first));
}

// y = m / 2^k (k <= 5) with x a perfect 2^k-th power: x^y = r^m for the
// exact root r (each square root checked exact: r^2 = x with no error), so
// the exact power above decides.  These are all the powers of doubles that
// can be midpoints: a midpoint has 54 significant bits, so r's odd
// significand (3 or more) has at most 34 powers of it, and x a 2^k-th
// power of it at most 53 bits.
std::optional<double> exact_dyadic_power(double x, double y) {
  double root = x;
  double exponent = y;
  for (int k = 0; k <= 5 && !is_integer(exponent); ++k) {
    if (biased_exponent(root) == 0) return std::nullopt;
    const double r = std::sqrt(root);
    const DoubleDouble square = two_product(r, r);
    if (square.hi != root || square.lo != 0.0) return std::nullopt;
    root = r;
    exponent *= 2.0;
  }
  if (!is_integer(exponent)) return std::nullopt;
  return exact_integer_power(root, exponent);
}

// |x|^y in F limbs: t = y ln|x| with y scaled by 2^-s into (-1, 1) (the
// product's error, below 1 + the logarithm's error units, grows by 2^s with
// the shift back), then e^t, whose error adds twice t's.  Nothing when the
// error count would not fit 62 bits.
template <int F>
std::optional<double> power_in_limbs(double x, double y, bool exact_error) {
  const FixedLog<F> l = log_fixed<F>(x);
  int s = biased_exponent(y) - 1023 + 1;  // |y| < 2^s
  if (s < 0) s = 0;
  if (s > 63) return std::nullopt;
  const Fixed<F> scaled_y = from_double<F>(y * power_of_two(-s));
  Fixed<F> t = multiply(l.value, scaled_y);
  for (int left = s; left > 0; left -= 31) t = shifted_left(t, left > 31 ? 31 : left);
  const uint64_t t_error_base = 1 + l.error;
  if (s >= 60 || t_error_base > (uint64_t{1} << (60 - s))) {
    if (!exact_error) return std::nullopt;
  }
  const FixedExp<F> e = exp_fixed(t);
  const uint64_t t_error = exact_error ? 0 : t_error_base << s;
  return round_to_double(e.value, exact_error ? 0 : e.error + 2 * t_error, e.exponent);
}

double power_accurate(double x, double y) {
  if (const auto rounded = power_in_limbs<8>(x, y, false)) return *rounded;
  if (const auto rounded = power_in_limbs<32>(x, y, false)) return *rounded;
  // Within 2^-1000 of a midpoint without being one (the exact midpoints were
  // formed exactly before): the nearest of the 1024-bit value.
  return power_in_limbs<32>(x, y, true).value_or(1.0);
}

// x > 0 finite, x != 1, y finite and not 0.
double positive_power(double x, double y) {
  if (const auto exact = exact_dyadic_power(x, y)) return *exact;
  const LogApproximation l = log_near(x);
  // Beyond the range of e^t for certain, or so close to 0 that e^t rounds to 1.
  const double estimate = y * l.value.hi;
  if (estimate > 2.0 * kInfinityAbove) return kInfinity;
  if (estimate < 2.0 * kZeroBelow) return 0.0;
  const DoubleDouble product = two_product(y, l.value.hi);
  const DoubleDouble t = fast_two_sum(product.hi, product.lo + y * l.value.lo);
  const double y_magnitude = y < 0.0 ? -y : y;
  const double t_magnitude = t.hi < 0.0 ? -t.hi : t.hi;
  // t's error: |y| times the logarithm's, the rounding of y ln.lo and of the
  // low sum (below 2^-104 |t|).
  const double t_error = y_magnitude * l.error + t_magnitude * 0x1p-104;
  if (t.hi >= kInfinityAbove + 1.0) return kInfinity;
  if (t.hi <= kZeroBelow - 1.0) return 0.0;
  if (t_magnitude < 0x1p-61 && t_error < 0x1p-61) return 1.0;  // |t| < 2^-60: e^t within 2^-59 of 1
  if (t.hi > kFastLowest && t.hi < kFastHighest) {
    const ScaledDoubleDouble e = exp_near_one(t.hi, t.lo);
    // e^(t + d) = e^t (1 + d + ...): hi + lo < 2.01, so 2.1 |d| covers it.
    if (rounds_to_hi(e.hi, e.lo, kExpNearOneError + 2.1 * t_error)) return e.hi * power_of_two(e.exponent);
  }
  return power_accurate(x, y);
}

}  // namespace

double pow(double x, double y) {
  if (y == 0.0 || x == 1.0) return 1.0;  // even for a NaN
  if (x != x) return x;
  if (y != y) return y;
  const double x_magnitude = x < 0.0 ? -x : x;
  if (y == kInfinity || y == -kInfinity) {
    if (x_magnitude == 1.0) return 1.0;
    return (x_magnitude > 1.0) == (y > 0.0) ? kInfinity : 0.0;
  }
  const bool odd = is_odd_integer(y);
  const bool negative_result = x < 0.0 && odd;  // sign of x carried by odd powers (-0 too)
  if (x == 0.0) {
    const double magnitude = y > 0.0 ? 0.0 : kInfinity;
    return (odd && (bits_of(x) >> 63) != 0) ? -magnitude : magnitude;
  }
  if (x_magnitude == kInfinity) {
    const double magnitude = y > 0.0 ? kInfinity : 0.0;
    return negative_result ? -magnitude : magnitude;
  }
  if (x < 0.0 && !is_integer(y)) return __builtin_nan("");
  if (x_magnitude == 1.0) return negative_result ? -1.0 : 1.0;  // x = -1
  const double magnitude = positive_power(x_magnitude, y);
  return negative_result ? -magnitude : magnitude;
}

}  // namespace wsj::elementary
