// elementary::log against MPFR: every binade (subnormals included), next to
// 1, special values, and the error bound of the fast evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "elementary/elementary.h"
#include "support.h"

namespace {

using elementary_reference::correctly_rounded;
using elementary_test::Disagreements;
using elementary_test::Random;
using wsj::elementary::log;

TEST(Log, EveryBinade) {
  Random random(51);
  Disagreements disagreements;
  for (long i = 0; i < 2000000; ++i) {
    const double x = random.binades(-1074, 1024, false);
    disagreements.check(x, log(x), correctly_rounded(mpfr_log, x));
  }
  disagreements.expect_none("all binades");
}

// Around 1 the result is tiny and the reduction uses log1p(x - 1) directly;
// the lengths of spectra and the helpers' usual arguments lie above.
TEST(Log, NearOneAndSmallIntegers) {
  Random random(52);
  Disagreements disagreements;
  for (long i = 0; i < 500000; ++i) {
    const double x = random.uniform(0.98, 1.02);
    disagreements.check(x, log(x), correctly_rounded(mpfr_log, x));
  }
  double above = 1.0, below = 1.0;
  for (int step = 0; step < 2000; ++step) {
    above = std::nextafter(above, 2.0);
    below = std::nextafter(below, 0.0);
    disagreements.check(above, log(above), correctly_rounded(mpfr_log, above));
    disagreements.check(below, log(below), correctly_rounded(mpfr_log, below));
  }
  for (int n = 1; n <= 1 << 20; ++n) {
    const double x = n;
    disagreements.check(x, log(x), correctly_rounded(mpfr_log, x));
  }
  disagreements.expect_none("near 1 and integers");
}

TEST(Log, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(log(0.0), -inf);
  EXPECT_EQ(log(-0.0), -inf);
  EXPECT_EQ(log(inf), inf);
  EXPECT_TRUE(elementary_test::same(log(1.0), 0.0));
  EXPECT_TRUE(std::isnan(log(-1.0)));
  EXPECT_TRUE(std::isnan(log(-inf)));
  EXPECT_EQ(elementary_test::bits(log(nan)), elementary_test::bits(nan));
  Disagreements disagreements;
  for (double x : {0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp+1023, 2.0, 0.5, 10.0, 0x1.6p-1, 0x1.6p+0})
    disagreements.check(x, log(x), correctly_rounded(mpfr_log, x));
  disagreements.expect_none("edges");
}

}  // namespace
