// The multiple-precision numbers of the accurate paths: arithmetic against
// MPFR, and the rounding decision at midpoints, on the subnormal grid and at
// overflow.
#include <gtest/gtest.h>

#include "elementary/fixed_point.h"
#include "support.h"

namespace {

using elementary_reference::Number;
using elementary_test::Random;
using elementary_test::same;
using wsj::elementary::Fixed;

// Limbs are base 2^32 digits, least significant first: limb[F] is the integer part and limb[0]
// counts units of 2^(-32 F). Horner's scheme reads them from the top as one integer, which the
// final division scales back. An out of at least 32 (F + 1) bits, 288 for F = 8, keeps every step
// exact.
template <int F>
void to_mpfr(const Fixed<F> &a, mpfr_t out) {
  mpfr_set_ui(out, 0, MPFR_RNDN);
  for (int limb = F; limb >= 0; --limb) {
    mpfr_mul_2ui(out, out, 32, MPFR_RNDN);
    mpfr_add_ui(out, out, a.limb[limb], MPFR_RNDN);
  }
  mpfr_div_2si(out, out, 32 * F, MPFR_RNDN);
  if (a.negative) mpfr_neg(out, out, MPFR_RNDN);
}

// |computed - exact| in units of 2^-256.
double error_units(const Fixed<8> &computed, const mpfr_t exact) {
  Number c, d;
  to_mpfr(computed, c.v);
  mpfr_sub(d.v, c.v, exact, MPFR_RNDN);
  mpfr_abs(d.v, d.v, MPFR_RNDN);
  mpfr_mul_2si(d.v, d.v, 256, MPFR_RNDN);
  return mpfr_get_d(d.v, MPFR_RNDN);
}

// Sums and differences must match to the last bit, which also requires from_double to be exact on
// these operands; products and quotients may lose less than one unit.
TEST(FixedPoint, ArithmeticWithinOneUnit) {
  using namespace wsj::elementary;
  Random random(31);
  for (int i = 0; i < 20000; ++i) {
    const double x = random.uniform(-1000.0, 1000.0);
    const double y = random.uniform(-3.0, 3.0);
    const Fixed<8> a = from_double<8>(x);
    const Fixed<8> b = from_double<8>(y);
    Number ea, eb, exact;
    mpfr_set_d(ea.v, x, MPFR_RNDN);
    mpfr_set_d(eb.v, y, MPFR_RNDN);
    mpfr_add(exact.v, ea.v, eb.v, MPFR_RNDN);
    ASSERT_EQ(error_units(add(a, b), exact.v), 0.0);
    mpfr_sub(exact.v, ea.v, eb.v, MPFR_RNDN);
    ASSERT_EQ(error_units(subtract(a, b), exact.v), 0.0);
    mpfr_mul(exact.v, ea.v, eb.v, MPFR_RNDN);
    ASSERT_LT(error_units(multiply(a, b), exact.v), 1.0);
    // The added 1 keeps the divisor nonzero: d runs from 1 to 100000.
    const uint32_t d = static_cast<uint32_t>(random.next() % 100000) + 1;
    mpfr_div_ui(exact.v, ea.v, d, MPFR_RNDN);
    ASSERT_LT(error_units(divide_small(a, d), exact.v), 1.0);
    mpfr_mul_ui(exact.v, ea.v, d, MPFR_RNDN);
    // The product's integer part has to fit the one 32-bit limb above the fraction, so below 2^32
    // = 4294967296.
    if (std::fabs(x) * d < 4e9) {
      ASSERT_EQ(error_units(multiply_small(a, d), exact.v), 0.0);
    }
    // The denominator exceeds n by at least 1, so the ratio stays in [0, 1) and never divides by
    // zero; n itself is below 2^44.
    const uint64_t n = random.next() >> 20;
    const uint64_t denominator = n + (random.next() >> 22) + 1;
    mpfr_set_ui(exact.v, n, MPFR_RNDN);
    mpfr_div_ui(exact.v, exact.v, denominator, MPFR_RNDN);
    if (denominator < (uint64_t{1} << 44)) {
      ASSERT_LT(error_units(ratio<8>(n, denominator), exact.v), 1.0);
    }
  }
}

// 1 + 2^-53 is the midpoint between 1 and its successor: within the error
// it cannot be decided, just off it by more than the error it can.
TEST(FixedPoint, RoundingDecisionAtMidpoints) {
  using namespace wsj::elementary;
  Fixed<8> midpoint;
  midpoint.limb[8] = 1;
  midpoint.limb[6] = 1u << 11;  // 2^-53: bit 203 = 6 * 32 + 11
  // Even with error 0 an exact tie gives no value rather than the even neighbour.
  EXPECT_FALSE(round_to_double(midpoint, 0, 0).has_value());
  Fixed<8> above = midpoint;
  above.limb[0] = 5;  // midpoint + 5 units
  // An error of 5 units reaches back to the midpoint; with 4 the true value is at least 1 unit
  // above it, so the upper neighbour is certain.
  EXPECT_FALSE(round_to_double(above, 5, 0).has_value());
  ASSERT_TRUE(round_to_double(above, 4, 0).has_value());
  EXPECT_EQ(*round_to_double(above, 4, 0), 1.0 + 0x1p-52);
  Fixed<8> below = subtract(midpoint, [] { Fixed<8> u; u.limb[0] = 5; return u; }());
  EXPECT_FALSE(round_to_double(below, 5, 0).has_value());
  ASSERT_TRUE(round_to_double(below, 4, 0).has_value());
  // The last argument is a power of two applied to the value: the mantissa rounds to 1, and 1 *
  // 2^-3 = 0.125.
  EXPECT_EQ(*round_to_double(below, 4, -3), 0.125);
  below.negative = true;
  EXPECT_EQ(*round_to_double(below, 4, 0), -1.0);
}

TEST(FixedPoint, RoundingOnTheSubnormalGridAndAtOverflow) {
  using namespace wsj::elementary;
  Fixed<8> one_and_a_quarter;
  one_and_a_quarter.limb[8] = 1;
  // Bit 30 of the highest fraction limb is worth 2^-2.
  one_and_a_quarter.limb[7] = 1u << 30;
  // 1.25 * 2^-1074 rounds to 2^-1074, 1.25 * 2^-1075 to 2^-1074 as well
  // (above half a step), 1.25 * 2^-1076 to zero.
  EXPECT_TRUE(same(*round_to_double(one_and_a_quarter, 1, -1074), 0x1p-1074));
  EXPECT_TRUE(same(*round_to_double(one_and_a_quarter, 1, -1075), 0x1p-1074));
  EXPECT_TRUE(same(*round_to_double(one_and_a_quarter, 1, -1076), 0.0));
  // Subnormal too, but 1.25 * 2^-1030 is a multiple of 2^-1074 and so comes back exactly.
  EXPECT_TRUE(same(*round_to_double(one_and_a_quarter, 1, -1030), 0x1.4p-1030));
  EXPECT_TRUE(same(*round_to_double(one_and_a_quarter, 1, 1023), 0x1.4p+1023));
  EXPECT_TRUE(same(*round_to_double(one_and_a_quarter, 1, 1024), __builtin_inf()));
  // Just below 2: rounds up to 2, and at 2^1023 to infinity.
  Fixed<8> nearly_two;
  // All 256 fraction bits set make 2 - 2^-256. The error of one unit reaches 2 itself, which is no
  // midpoint, so the rounding is still decided.
  for (int i = 0; i < 8; ++i) nearly_two.limb[i] = 0xFFFFFFFFu;
  nearly_two.limb[8] = 1;
  EXPECT_TRUE(same(*round_to_double(nearly_two, 1, 0), 2.0));
  EXPECT_TRUE(same(*round_to_double(nearly_two, 1, 1023), __builtin_inf()));
}

}  // namespace
