// e^x, correctly rounded: a double-double evaluation with a proven error
// bound, and a multiple-precision one when the rounding is in doubt (about
// one argument in 16,000).
#include <cstdint>
#include <optional>

#include "elementary/binary64.h"
#include "elementary/double_double.h"
#include "elementary/elementary.h"
#include "elementary/exp_parts.h"
#include "elementary/exp_table.h"
#include "elementary/factorial_table.h"
#include "elementary/rounding_test.h"

namespace wsj::elementary {
namespace {

// k = nearest integer to x * 128 / ln 2, found by adding and subtracting
// 1.5 * 2^52 (the sum rounds to an integer in that binade).
constexpr double kStepsPerLn2 = 0x1.71547652b82fep+7;  // RN(128 / ln 2)
constexpr double kRoundingShift = 0x1.8p+52;
// ln 2 / 128 = kStep1 + kStep2 + kStep3 within 2^-130; kStep1 and kStep2
// have 35 significant bits, so k * kStep1 and k * kStep2 are exact for
// |k| < 2^18, which |x| <= 746 ensures.
constexpr double kStep1 = 0x1.62e42fef8p-8;
constexpr double kStep2 = 0x1.1cf79abc8p-43;
constexpr double kStep3 = 0x1.e3b39803f2f6bp-79;

// Taylor coefficients 1/n! (their nearest doubles) for the terms from r^3 on.
constexpr double kInverse3 = kInverseFactorial[3].hi;
constexpr double kInverse4 = kInverseFactorial[4].hi;
constexpr double kInverse5 = kInverseFactorial[5].hi;
constexpr double kInverse6 = kInverseFactorial[6].hi;

// The table with its high parts split for two_product (Veltkamp's
// splitting, done once by the compiler: the same operations as at run time).
struct ExpEntry {
  double hi;
  double lo;
  double hi_head;
  double hi_tail;
};
struct SplitExpTable {
  ExpEntry entry[kExpTableSteps];
};
constexpr SplitExpTable split_exp_table() {
  SplitExpTable table{};
  for (int j = 0; j < kExpTableSteps; ++j) {
    const DoubleDouble parts = split(kExpTable[j].hi);
    table.entry[j] = {kExpTable[j].hi, kExpTable[j].lo, parts.hi, parts.lo};
  }
  return table;
}
constexpr SplitExpTable kSplitExpTable = split_exp_table();

// Where the fast evaluation gives a normal double: e^x in
// [2^-1022 (1 + 2^-10), 2^1024 (1 - 2^-10)].
constexpr double kFastLowest = -708.39;
constexpr double kFastHighest = 709.78;
// Beyond these e^x rounds to +0 (below 2^-1075) or to +inf (above the
// largest double plus half an ulp) for certain.
constexpr double kZeroBelow = -745.14;
constexpr double kInfinityAbove = 709.79;

template <int F>
std::optional<double> exp_in_limbs(double x) {
  const FixedExp<F> e = exp_fixed(from_double<F>(x));
  return round_to_double(e.value, e.error, e.exponent);
}

// The accurate path: 256 bits decide every argument (the hardest cases of
// e^x in binary64 need about 115 bits); 1024 bits stand behind them.
double exp_accurate(double x) {
  // |x| < 2^-60: e^x lies within 2^-59 of 1, closer than any midpoint.
  if (x > -0x1p-60 && x < 0x1p-60) return 1.0;
  if (const auto rounded = exp_in_limbs<8>(x)) return *rounded;
  if (const auto rounded = exp_in_limbs<32>(x)) return *rounded;
  const FixedExp<32> e = exp_fixed(from_double<32>(x));
  return round_to_double(e.value, 0, e.exponent).value_or(1.0);
}

// x = k ln 2 / 128 + r, |r| <= ln 2 / 256 (1 + 2^-34) < 2^-8.5, and
// e^x = 2^(k div 128) T_j e^r with T_j = 2^(j/128), j = k mod 128, a
// double-double of the table.  Error bound on hi + lo, in absolute terms
// (hi + lo lies in [0.99, 2.01]):
//   r_hi + r_lo: off by below 2^-77 (the three-part ln 2 / 128, the
//     rounding of k * kStep3 and of the low sums: 2^-100; the first sum
//     when reduced is the smaller: 2^-77.6), |r_lo| <= 2^-59.5;
//   p = e^r - 1 = (r_hi + RN(r_hi^2) / 2, exactly by fast_two_sum) + low,
//     low = r_lo + r_hi r_lo + r_hi^3 Q(r_hi), Q to the r^6 term:
//     RN(r_hi^2) / 2 off by below 2^-71; the series cut after r^6: 2^-71.8;
//     Q (Estrin's order) and the cubic term with relative error below
//     2^-50 on r^3/6 < 2^-28.1: 2^-78.1; r_hi in place of r there: 2^-80;
//     three roundings in low, below 2^-80.9 each; the reduction's 2^-77;
//     together below 2^-70.2;
//   T (1 + p): T_hi p_hi exact (two_product, T_hi split in the table),
//     T_hi low, T_lo p_hi and the three sums of the tail rounded below
//     2^-80 each, T_lo low left out (2^-81), the table's own error 2^-105;
//     with 2 times the error of p: below 2^-69.2.
// kExpNearOneError = 2^-67 leaves a factor of four; the accurate path then
// takes about one argument in 16,000.
template <bool kWithLow>
ScaledDoubleDouble exp_reduced(double x_hi, double x_lo) {
  const double k = (x_hi * kStepsPerLn2 + kRoundingShift) - kRoundingShift;
  const auto steps = static_cast<int32_t>(k);
  const double reduced = x_hi - k * kStep1;  // exact (Sterbenz)
  // Exact when |reduced| >= |k kStep2|; otherwise both lie below 2^-25.6 and
  // the pair is off by less than ulp(2^-25.6) = 2^-77.6.
  const DoubleDouble r0 = fast_two_sum(reduced, -(k * kStep2));
  DoubleDouble r{r0.hi, r0.lo - k * kStep3};
  // A low part of the argument (up to 2^-40) is folded in and r normalised,
  // so that |r_lo| <= 2^-62 as above.
  if constexpr (kWithLow) r = fast_two_sum(r0.hi, (r0.lo + x_lo) - k * kStep3);

  const double square = r.hi * r.hi;
  const DoubleDouble linear_and_square = fast_two_sum(r.hi, square * 0.5);
  const double q = (kInverse3 + r.hi * kInverse4) + square * (kInverse5 + r.hi * kInverse6);
  const double low = (linear_and_square.lo + (r.lo + r.hi * r.lo)) + square * (r.hi * q);

  // Arithmetic shift: floor division by 128 for negative steps as well.
  const int32_t octave = steps >> 7;
  const ExpEntry &t = kSplitExpTable.entry[steps & (kExpTableSteps - 1)];
  const double p = linear_and_square.hi;
  const double product = t.hi * p;
  const DoubleDouble p_parts = split(p);
  const double product_error =
      ((t.hi_head * p_parts.hi - product) + t.hi_head * p_parts.lo + t.hi_tail * p_parts.hi) + t.hi_tail * p_parts.lo;
  const DoubleDouble head = fast_two_sum(t.hi, product);
  const double tail = ((head.lo + product_error) + (t.lo + t.lo * p)) + t.hi * low;
  const DoubleDouble y = fast_two_sum(head.hi, tail);
  return {y.hi, y.lo, octave};
}

}  // namespace

ScaledDoubleDouble exp_near_one(double x) { return exp_reduced<false>(x, 0.0); }
ScaledDoubleDouble exp_near_one(double x_hi, double x_lo) { return exp_reduced<true>(x_hi, x_lo); }

double exp(double x) {
  if (x > kFastLowest && x < kFastHighest) {
    const ScaledDoubleDouble y = exp_near_one(x);
    if (rounds_to_hi(y.hi, y.lo, kExpNearOneError)) return y.hi * power_of_two(y.exponent);
    return exp_accurate(x);
  }
  if (x != x) return x;  // NaN
  if (x <= kZeroBelow) return 0.0;
  if (x >= kInfinityAbove) return kInfinity;
  return exp_accurate(x);  // subnormal results and the edge of overflow
}

}  // namespace wsj::elementary
