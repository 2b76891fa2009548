// The natural logarithm, correctly rounded: a table reduction and log1p
// in double-double with a derived error bound, an exact rounding test; in
// doubt, a 256-bit fixed-point evaluation (1024 bits behind it).
#include <cstdint>
#include <optional>

#include "elementary/binary64.h"
#include "elementary/double_double.h"
#include "elementary/elementary.h"
#include "elementary/log_parts.h"
#include "elementary/log_table.h"
#include "elementary/rounding_test.h"

namespace wsj::elementary {
namespace {

// x = 2^k m with m in [0x1.6p-1, 0x1.6p+0): k and the table entry from the
// bits of x minus those of 0x1.6p-1.
constexpr uint64_t kReductionOffset = 0x3fe6000000000000ULL;
// ln 2 = kLn2Hi + kLn2Lo within 2^-96; kLn2Hi has 42 significant bits, so
// k kLn2Hi is exact for |k| < 2^11.
constexpr double kLn2Hi = 0x1.62e42fefa38p-1;
constexpr double kLn2Lo = 0x1.ef35793c7673p-45;

// log1p(z) = z - z^2/2 + z^3 P(z), P(z) = 1/3 - z/4 + ... - z^9/12: the
// coefficients (-1)^(k+1)/k, k = 3..12, rounded to nearest.
constexpr double kLog1pCoefficients[] = {1.0 / 3,  -1.0 / 4, 1.0 / 5,  -1.0 / 6,  1.0 / 7,
                                         -1.0 / 8, 1.0 / 9,  -1.0 / 10, 1.0 / 11, -1.0 / 12};

double log1p_tail(double z) {
  constexpr int n = sizeof kLog1pCoefficients / sizeof kLog1pCoefficients[0];
  double p = kLog1pCoefficients[n - 1];
  for (int i = n - 2; i >= 0; --i) p = kLog1pCoefficients[i] + z * p;
  return p;
}

}  // namespace

// x positive and finite.  With p = m * inverse = hi + lo exactly
// (two_product), z = p - 1 = z.hi + z.lo exactly (p.hi - 1 is exact by
// Sterbenz, then two_sum), |z| <= 2^-7 (the table's intervals, 1 itself as
// the inverse next to 1), and log x = k ln 2 - log(inverse) + log1p(z),
// |k| <= 1128, so k kLn2Hi is exact.
// Error, absolute:
//   P in double, relative error below 2^-51 on z^3/3: |z|^3 2^-52.5;
//   the four roundings of the tail (below 1.1 |z|^3 / 3 each) and the
//   dropped z.lo z^2: together below |z|^3 2^-51.3;
//   the series cut after z^12: below 2^-94 |z|;
//   the low sum (the tail, k kLn2Lo, the table's low part and the exact
//   errors of the leading sums) rounds below 2^-100 |log x|, the table's
//   own error below 2^-105 |log(inverse)|, ln 2's split below 2^-85 |k|...
// so error <= |z|^3 2^-50 + |log x| 2^-99 + (k != 0 ? 2^-83 : 0), each
// term twice what the derivation gives.
LogApproximation log_near(double x) {
  // A subnormal x is taken as x 2^54 (exact), its k 54 less.
  const bool subnormal = biased_exponent(x) == 0;
  const uint64_t bits = bits_of(subnormal ? x * 0x1p54 : x);
  const uint64_t offset_bits = bits - kReductionOffset;
  const LogEntry &entry = kLogTable[(offset_bits >> (52 - kLogTableBits)) & ((1u << kLogTableBits) - 1)];
  const int64_t bits_k = static_cast<int64_t>(offset_bits) >> 52;  // arithmetic: floor
  const int64_t k = subnormal ? bits_k - 54 : bits_k;
  const double m = from_bits(bits - (static_cast<uint64_t>(bits_k) << 52));

  const DoubleDouble p = two_product(m, entry.inverse);
  const DoubleDouble z = two_sum(p.hi - 1.0, p.lo);
  const DoubleDouble square = two_square(z.hi);
  const DoubleDouble head = fast_two_sum(z.hi, -0.5 * square.hi);
  const double tail =
      head.lo + (-0.5 * square.lo + (z.lo * (1.0 - z.hi) + z.hi * square.hi * log1p_tail(z.hi)));

  const double kd = static_cast<double>(k);
  const DoubleDouble s = two_sum(kd * kLn2Hi, entry.minus_log.hi);
  const DoubleDouble u = two_sum(s.hi, head.hi);
  const double low = s.lo + (u.lo + (kd * kLn2Lo + (entry.minus_log.lo + tail)));
  const DoubleDouble value = fast_two_sum(u.hi, low);

  const double z_magnitude = z.hi < 0.0 ? -z.hi : z.hi;
  const double magnitude = value.hi < 0.0 ? -value.hi : value.hi;
  const double error = z_magnitude * z_magnitude * z_magnitude * 0x1p-50 + magnitude * 0x1p-99 +
                       (k != 0 ? 0x1p-83 : 0.0);
  return {value, error};
}

namespace {

template <int F>
std::optional<double> log_in_limbs(double x) {
  const FixedLog<F> l = log_fixed<F>(x);
  return round_to_double(l.value, l.error, 0);
}

double log_accurate(double x) {
  if (const auto rounded = log_in_limbs<8>(x)) return *rounded;
  if (const auto rounded = log_in_limbs<32>(x)) return *rounded;
  return 0.0;  // not reached: a logarithm of a double other than 1 is never that close to a midpoint
}

}  // namespace

double log(double x) {
  if (!(x > 0.0) || x == kInfinity) {
    if (x == 0.0) return -kInfinity;
    if (x > 0.0 || x != x) return x;  // +inf, NaN
    return __builtin_nan("");          // negative
  }
  if (x == 1.0) return 0.0;
  const LogApproximation a = log_near(x);
  const bool negative = a.value.hi < 0.0;
  const double hi = negative ? -a.value.hi : a.value.hi;
  const double lo = negative ? -a.value.lo : a.value.lo;
  if (rounds_to_hi(hi, lo, a.error)) return a.value.hi;
  return log_accurate(x);
}

}  // namespace wsj::elementary
