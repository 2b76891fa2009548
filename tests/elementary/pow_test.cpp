// elementary::pow against MPFR: the pairs the helpers see (bases up to 100,
// exponents up to 4), every binade of both with results in range, integer
// exponents (midpoints among them), results at the edges of the range,
// negative bases, and C's special values; and the histogram's count roots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "elementary/elementary.h"
#include "support.h"

namespace {

using elementary_reference::correctly_rounded_pow;
using elementary_test::Random;
using elementary_test::same;
using wsj::elementary::pow;

// Counts disagreements of pairs and keeps the first few.
class PairDisagreements {
 public:
  void check(double x, double y) {
    ++checked_;
    const double got = pow(x, y);
    const double expected = correctly_rounded_pow(x, y);
    if (same(got, expected)) return;
    if (++count_ <= 5) {
      char line[200];
      std::snprintf(line, sizeof line, "\n  pow(%a, %a) = %a, correctly rounded %a", x, y, got, expected);
      examples_ += line;
    }
  }
  void expect_none(const char *what) const {
    EXPECT_EQ(count_, 0) << what << ": " << count_ << " of " << checked_ << " pairs differ:" << examples_;
  }

 private:
  long checked_ = 0;
  long count_ = 0;
  std::string examples_;
};

TEST(Pow, HelperDomain) {
  Random random(61);
  PairDisagreements d;
  for (long i = 0; i < 1000000; ++i) d.check(random.uniform(0.0, 100.0), random.uniform(-4.0, 4.0));
  d.expect_none("x in [0, 100), y in [-4, 4)");
}

TEST(Pow, EveryBinadeWithResultsInRange) {
  Random random(62);
  PairDisagreements d;
  for (long i = 0; i < 300000; ++i) {
    const double x = random.binades(-1074, 1024, false);
    // y with |y ln x| up to about 800: results across the whole range,
    // subnormal and overflowing ones included.
    const double t = random.uniform(-800.0, 800.0);
    d.check(x, t / std::log(x));
  }
  for (long i = 0; i < 100000; ++i) d.check(random.binades(-8, 8, false), random.binades(-60, 10, true));
  d.expect_none("all binades");
}

// Integer exponents: exact results, and exact midpoints (3^34 and 5^23 need
// 54 bits: ties to even), next to the other exact cases.
TEST(Pow, IntegerExponents) {
  PairDisagreements d;
  for (int n = -70; n <= 70; ++n) {
    for (double x : {3.0, 5.0, 7.0, 0.1, 1.5, 2.5, 1.0000001, 0.999999, 10.0, 1e10, 0x1.0000000000001p0,
                     0x1.fffffffffffffp-1, 0x1p-1000, 123456789.0, -3.0, -0.1, -1.5, -7.0}) {
      d.check(x, n);
    }
  }
  d.check(3.0, 34.0);
  d.check(5.0, 23.0);
  d.check(0x1.fffffffp0, 2.0);
  d.check(3.0, 35.0);
  d.check(0x3ffffp0, 3.0);
  d.check(0x3ffffp0 * 0x3ffffp0, 1.5);  // (2^18 - 1)^3: a midpoint by a half-integer exponent
  d.expect_none("integer exponents");
}

TEST(Pow, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, -3.0, inf, -inf, 0x1p-1074,
                           -0x1p-1074, 0x1.fffffffffffffp+1023, 1e300, -1e300, 0.25, 2.5, -2.5, 0x1p53, 0x1p53 + 2};
  PairDisagreements d;
  for (double x : values) {
    for (double y : values) d.check(x, y);
  }
  d.expect_none("special values");
  EXPECT_EQ(pow(nan, 0.0), 1.0);
  EXPECT_EQ(pow(1.0, nan), 1.0);
  EXPECT_TRUE(std::isnan(pow(nan, 1.0)));
  EXPECT_TRUE(std::isnan(pow(2.0, nan)));
  EXPECT_TRUE(std::isnan(pow(-2.0, 0.5)));
}

// The histogram divides by n^RN(1/3); its table agrees with pow.
TEST(Pow, CountRootsAgreeWithPow) {
  for (int n = 0; n <= 1501; ++n) {
    ASSERT_TRUE(same(wsj::elementary::count_root(n), pow(n, 0.3333333333333333))) << "n = " << n;
  }
}

}  // namespace
