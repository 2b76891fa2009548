// The generated tables and constants of src/elementary against MPFR, entry
// by entry, and the library's other logarithm constant.
#include <gtest/gtest.h>

#include "elementary/constants_table.h"
#include "elementary/count_root_table.h"
#include "elementary/decimal_table.h"
#include "elementary/exp_table.h"
#include "elementary/factorial_table.h"
#include "elementary/log_table.h"
#include "support.h"
#include "wavelet/shrink.h"

namespace {

using elementary_reference::nearest_double;
using elementary_reference::Number;
using elementary_test::same;

// Each entry splits 2^(j/steps) in two: hi is the double nearest the reference value and lo the
// double nearest what hi leaves over. The comparison is bitwise, so at j = 0, where hi is 1 and
// nothing is left, lo has to be +0; a stored -0 would fail.
TEST(ElementaryTables, ExpTableIsTheDoubleDoubleOfEachPowerOfTwo) {
  for (int j = 0; j < wsj::elementary::kExpTableSteps; ++j) {
    Number exact, rest;
    mpfr_set_si(exact.v, j, MPFR_RNDN);
    mpfr_div_si(exact.v, exact.v, wsj::elementary::kExpTableSteps, MPFR_RNDN);
    mpfr_exp2(exact.v, exact.v, MPFR_RNDN);
    const wsj::elementary::DoubleDouble entry = wsj::elementary::kExpTable[j];
    ASSERT_TRUE(same(entry.hi, nearest_double(exact.v))) << "j = " << j;
    mpfr_sub_d(rest.v, exact.v, entry.hi, MPFR_RNDN);
    ASSERT_TRUE(same(entry.lo, nearest_double(rest.v))) << "j = " << j;
  }
}

TEST(ElementaryTables, InverseFactorialsAsDoubleDoubles) {
  Number exact, rest;
  mpfr_set_ui(exact.v, 1, MPFR_RNDN);
  for (int n = 0; n < wsj::elementary::kFactorialTableSize; ++n) {
    // exact carries 1/n! from one pass to the next, so the loop has to run upward from 0 without
    // gaps. n = 0 skips the division and keeps 1; by n = 3 the value is 1/1/2/3 = 1/6.
    if (n > 0) mpfr_div_ui(exact.v, exact.v, static_cast<unsigned long>(n), MPFR_RNDN);
    const wsj::elementary::DoubleDouble entry = wsj::elementary::kInverseFactorial[n];
    ASSERT_TRUE(same(entry.hi, nearest_double(exact.v))) << "n = " << n;
    mpfr_sub_d(rest.v, exact.v, entry.hi, MPFR_RNDN);
    ASSERT_TRUE(same(entry.lo, nearest_double(rest.v))) << "n = " << n;
  }
}

// The histogram's n^RN(1/3) for every count a spectrum can have; glibc
// 2.36's pow misses one of them (n = 506).
TEST(ElementaryTables, CountRootsAreCorrectlyRounded) {
  // 53 bits hold the double 0.3333333333333333 exactly, so the reference raises n to that double
  // and not to the real number 1/3.
  Number exponent(53);
  mpfr_set_d(exponent.v, 0.3333333333333333, MPFR_RNDN);
  for (int n = 0; n <= wsj::elementary::kLargestCount; ++n) {
    Number v;
    mpfr_set_ui(v.v, static_cast<unsigned long>(n), MPFR_RNDN);
    mpfr_pow(v.v, v.v, exponent.v, MPFR_RNDN);
    ASSERT_TRUE(same(wsj::elementary::kCountRoot[n], nearest_double(v.v))) << "n = " << n;
  }
}

// Each entry's -log(inverse) against MPFR (the inverses themselves need
// only be doubles near 1 / centre: the reduction is exact for any).
TEST(ElementaryTables, LogTableHoldsMinusTheLogOfEachInverse) {
  for (const wsj::elementary::LogEntry &entry : wsj::elementary::kLogTable) {
    Number exact, rest;
    mpfr_set_d(exact.v, entry.inverse, MPFR_RNDN);
    mpfr_log(exact.v, exact.v, MPFR_RNDN);
    mpfr_neg(exact.v, exact.v, MPFR_RNDN);
    // Compared by value, unlike the bitwise checks of the other tables: an inverse of 1 gives a
    // reference of -0 after the negation, which still equals a stored +0.
    ASSERT_EQ(entry.minus_log.hi, nearest_double(exact.v)) << entry.inverse;
    mpfr_sub_d(rest.v, exact.v, entry.minus_log.hi, MPFR_RNDN);
    ASSERT_EQ(entry.minus_log.lo, nearest_double(rest.v)) << entry.inverse;
    ASSERT_GT(entry.inverse, 0.7);
    ASSERT_LT(entry.inverse, 1.5);
  }
}

TEST(ElementaryTables, DecimalPowersAreNearestWithTheirSide) {
  using wsj::elementary::kDecimalPowers;
  using wsj::elementary::kLowestDecimalPower;
  // Both ends are included, and entry 0 belongs to the lowest power, hence the offset in the
  // index.
  for (int k = kLowestDecimalPower; k <= wsj::elementary::kHighestDecimalPower; ++k) {
    Number exact;
    mpfr_set_ui(exact.v, 10, MPFR_RNDN);
    mpfr_pow_si(exact.v, exact.v, k, MPFR_RNDN);
    const wsj::elementary::DecimalPower &p = kDecimalPowers[k - kLowestDecimalPower];
    ASSERT_TRUE(same(p.nearest, nearest_double(exact.v))) << "k = " << k;
    // The flag is true just when the stored double lies under the true power. 10^0 is exact, so
    // false; the double nearest 10^23 falls short of it, which calls for true.
    ASSERT_EQ(p.below, mpfr_cmp_d(exact.v, p.nearest) > 0) << "k = " << k;
  }
}

// Each limb of the stored constants against floor(c * 2^1024).
template <int F>
void expect_truncated(const wsj::elementary::Fixed<F> &stored, const mpfr_t value, const char *name) {
  // scaled must carry more than 32 * F bits, or rounding would disturb the lowest limbs before the
  // floor.
  Number scaled;
  mpfr_mul_2si(scaled.v, value, 32 * F, MPFR_RNDN);
  mpfr_floor(scaled.v, scaled.v);
  // Limb F is the integer part and limb 0 the least significant. Shifting right by 32 * limb bits,
  // flooring and reducing mod 2^32 isolates one limb: for pi / 2, limb F is 1 and limb F - 1 is
  // 0x921FB544.
  for (int limb = F; limb >= 0; --limb) {
    Number part;
    mpfr_div_2si(part.v, scaled.v, 32 * limb, MPFR_RNDN);
    mpfr_floor(part.v, part.v);
    mpfr_fmod_ui(part.v, part.v, 4294967296UL, MPFR_RNDN);
    // A failed assertion returns from this helper only, so the calling test still goes on to its
    // next constant.
    ASSERT_EQ(stored.limb[limb], mpfr_get_ui(part.v, MPFR_RNDN)) << name << ", limb " << limb;
  }
}

TEST(ElementaryTables, ConstantsAreTruncatedLn2AndHalfPi) {
  Number value;
  mpfr_const_log2(value.v, MPFR_RNDN);
  expect_truncated(wsj::elementary::kFixedLn2, value.v, "ln 2");
  mpfr_const_pi(value.v, MPFR_RNDN);
  // Halving changes just the exponent, so no second rounding is added to pi.
  mpfr_div_2ui(value.v, value.v, 1, MPFR_RNDN);
  expect_truncated(wsj::elementary::kFixedHalfPi, value.v, "pi / 2");
}

// The shrinkage passes take ln 1501 as a constant; it is the correctly
// rounded logarithm.
TEST(ElementaryTables, LogOfTheSpectrumLength) {
  Number value;
  mpfr_set_ui(value.v, 1501, MPFR_RNDN);
  mpfr_log(value.v, value.v, MPFR_RNDN);
  EXPECT_TRUE(same(wsj::kLogSpectrumLength, nearest_double(value.v)));
}

}  // namespace
