// floor_log10 and power_of_ten: exact against MPFR on every binade and on
// both sides of every power of ten, and the tidy bin width's power the same
// as glibc's log10 and pow give wherever glibc's floor(log10 x) is exact.
#include <gtest/gtest.h>

#include <cmath>

#include "elementary/elementary.h"
#include "support.h"

namespace {

using elementary_reference::Number;
using elementary_test::Random;
using wsj::elementary::floor_log10;
using wsj::elementary::power_of_ten;

// floor(log10 x) by MPFR: log10 rounded down never crosses an integer
// upwards, and an exact power of ten gives its integer exactly.
int exact_floor_log10(double x) {
  Number in(53), out(200);
  mpfr_set_d(in.v, x, MPFR_RNDN);
  mpfr_log10(out.v, in.v, MPFR_RNDD);
  mpfr_floor(out.v, out.v);
  return static_cast<int>(mpfr_get_si(out.v, MPFR_RNDN));
}

double nearest_power_of_ten(int k) {
  Number exact;
  mpfr_set_ui(exact.v, 10, MPFR_RNDN);
  mpfr_pow_si(exact.v, exact.v, k, MPFR_RNDN);
  return elementary_reference::nearest_double(exact.v);
}

TEST(DecimalPowers, PowersOfTenCorrectlyRounded) {
  for (int k = -330; k <= 320; ++k) {
    ASSERT_TRUE(elementary_test::same(power_of_ten(k), nearest_power_of_ten(k))) << "k = " << k;
  }
}

// Both sides of each power of ten: the doubles nearest to it and two steps
// away on either side.
TEST(DecimalPowers, FloorLog10AtEveryPowerOfTen) {
  for (int k = -322; k <= 308; ++k) {
    double x = nearest_power_of_ten(k);
    for (int step = 0; step < 2; ++step) x = std::nextafter(x, 0.0);
    for (int step = 0; step < 5; ++step, x = std::nextafter(x, INFINITY)) {
      ASSERT_EQ(floor_log10(x), exact_floor_log10(x)) << "x = " << x;
    }
  }
}

TEST(DecimalPowers, FloorLog10OnEveryBinade) {
  // The ends and a random inside of each binade, subnormals included.
  Random random(21);
  for (int e = -1074; e <= 1023; ++e) {
    const double low = std::ldexp(1.0, e);
    const double high = e == 1023 ? 0x1.fffffffffffffp+1023 : std::nextafter(std::ldexp(1.0, e + 1), 0.0);
    for (double x : {low, high, e >= -1022 ? std::ldexp(random.uniform(1.0, 2.0), e) : low}) {
      ASSERT_EQ(floor_log10(x), exact_floor_log10(x)) << "x = " << x;
    }
  }
}

// The histogram's tidy power, 10^floor(log10 raw), against glibc's
// pow(10, floor(log10 raw)) on widths of every magnitude: equal wherever
// glibc is correct, that is wherever its floor(log10) is the exact one (its
// log10 may round up to an integer just below a power of ten) and its
// pow(10, k) the nearest double (glibc 2.36 misses it at k = 23, where
// 10^23 is a midpoint and the even neighbour is the nearest, and at
// k = 210).
TEST(DecimalPowers, SameTidyPowerAsGlibcWhereGlibcIsCorrect) {
  bool glibc_power_exact[700] = {};
  for (int k = -324; k <= 308; ++k) {
    glibc_power_exact[k + 324] = elementary_test::same(std::pow(10.0, k), nearest_power_of_ten(k));
  }
  Random random(22);
  long compared = 0;
  for (long i = 0; i < 400000; ++i) {
    const double raw = random.binades(-1074, 1024, false);
    const double glibc_floor = std::floor(std::log10(raw));
    if (glibc_floor != exact_floor_log10(raw) || !glibc_power_exact[static_cast<int>(glibc_floor) + 324]) continue;
    ++compared;
    ASSERT_TRUE(elementary_test::same(power_of_ten(floor_log10(raw)), std::pow(10.0, glibc_floor))) << "raw = " << raw;
  }
  EXPECT_GT(compared, 380000);
}

}  // namespace
