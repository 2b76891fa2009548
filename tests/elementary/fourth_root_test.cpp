// elementary::fourth_root against MPFR: the ratios of the peak weights, every
// binade, arguments next to perfect fourth powers and to the fourth powers
// of midpoints, and special values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "elementary/elementary.h"
#include "support.h"

namespace {

using elementary_reference::correctly_rounded_fourth_root;
using elementary_test::Disagreements;
using elementary_test::Random;
using wsj::elementary::fourth_root;

class FourthRootTest : public ::testing::Test {
 protected:
};

TEST_F(FourthRootTest, PeakWeightRatios) {
  // ratio = |r| / max: in [0, 1], and above 1 when negative values outweigh
  // the largest positive one.
  Random random(11);
  Disagreements disagreements;
  for (long i = 0; i < 3000000; ++i) {
    const double x = i % 4 == 3 ? random.uniform(1.0, 1e6) : random.uniform(0.0, 1.0);
    disagreements.check(x, fourth_root(x), correctly_rounded_fourth_root(x));
  }
  disagreements.expect_none("ratios");
}

TEST_F(FourthRootTest, EveryBinade) {
  Random random(12);
  Disagreements disagreements;
  for (long i = 0; i < 1000000; ++i) {
    const double x = random.binades(-1074, 1024, false);
    disagreements.check(x, fourth_root(x), correctly_rounded_fourth_root(x));
  }
  disagreements.expect_none("all binades");
}

// Hardest cases: x next to m^4 for doubles m (the root one step from m)
// and next to the fourth power of a midpoint (the root a hair from the
// midpoint), where only the exact comparison decides.
TEST_F(FourthRootTest, NextToFourthPowers) {
  Random random(13);
  Disagreements disagreements;
  for (int i = 0; i < 20000; ++i) {
    const double m = random.uniform(1.0, 2.0);
    const double midpoint = m + std::ldexp(1.0, -53);  // not a double: its nearest stand-ins
    for (double base : {m, midpoint}) {
      const double power = base * base * base * base;
      for (double x : {power, std::nextafter(power, 0.0), std::nextafter(power, 4.0)}) {
        disagreements.check(x, fourth_root(x), correctly_rounded_fourth_root(x));
      }
    }
  }
  for (double x : {16.0, 81.0, 0x1p-1072, 0x1p+1020, 625.0, 0x1.fffffffffffffp+1023, 0x1p-1074, 0x1p-1022}) {
    disagreements.check(x, fourth_root(x), correctly_rounded_fourth_root(x));
  }
  disagreements.expect_none("next to fourth powers");
}

TEST_F(FourthRootTest, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(elementary_test::bits(fourth_root(0.0)), elementary_test::bits(0.0));
  EXPECT_EQ(elementary_test::bits(fourth_root(-0.0)), elementary_test::bits(0.0));  // as pow(-0, 0.25)
  EXPECT_EQ(fourth_root(inf), inf);
  EXPECT_TRUE(std::isnan(fourth_root(-1.0)));
  EXPECT_TRUE(std::isnan(fourth_root(-inf)));
  EXPECT_TRUE(std::isnan(fourth_root(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(fourth_root(1.0), 1.0);
}

}  // namespace
