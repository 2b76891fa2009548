// elementary::sin and cos against MPFR: the arguments of the twiddle and
// chirp tables (exactly as those tables form them), random arguments up to
// 2pi and over the whole domain, arguments next to multiples of pi/2, and
// special values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "elementary/elementary.h"
#include "support.h"

namespace {

using elementary_reference::correctly_rounded;
using elementary_test::Disagreements;
using elementary_test::Random;
using wsj::elementary::sin_cos;

void check_both(Disagreements &sines, Disagreements &cosines, double x) {
  const wsj::elementary::SineCosine sc = sin_cos(x);
  sines.check(x, sc.sin, correctly_rounded(mpfr_sin, x));
  cosines.check(x, sc.cos, correctly_rounded(mpfr_cos, x));
}

// Twiddle arguments step * k with step = RN(2pi) / n for every n up to 2^11
// and k up to n/4 (the quarter wave reads up to n/8), and the chirp angles
// RN(r * +-pi / n) for r < 2n: the length 1501 and one in 37 up to it.
TEST(SinCos, TableArguments) {
  Disagreements sines, cosines;
  for (int n = 1; n <= 2048; ++n) {
    const double step = 6.283185307179586 / n;
    for (int k = 1; k <= n / 4; ++k) check_both(sines, cosines, step * k);
  }
  for (int n = 1; n <= 1501; n = n == 1480 ? 1501 : n + 37) {
    for (int r = 1; r < 2 * n; ++r) {
      check_both(sines, cosines, r * 3.141592653589793 / n);
      check_both(sines, cosines, r * -3.141592653589793 / n);
    }
  }
  sines.expect_none("sin of table arguments");
  cosines.expect_none("cos of table arguments");
}

TEST(SinCos, RandomArguments) {
  Random random(41);
  Disagreements sines, cosines;
  for (long i = 0; i < 1000000; ++i) check_both(sines, cosines, random.uniform(-6.3, 6.3));
  for (long i = 0; i < 200000; ++i) check_both(sines, cosines, random.binades(-1074, 19, true));
  sines.expect_none("sin");
  cosines.expect_none("cos");
}

// Near k pi/2 the reduction cancels most bits and the results are tiny
// (sin near pi: about 1.2e-16) or within a hair of +-1: the doubles nearest
// to k pi/2 and their neighbours, k up to 2^18.
TEST(SinCos, NextToMultiplesOfHalfPi) {
  Disagreements sines, cosines;
  for (int64_t k = -1000; k <= 1000; ++k) {
    double x = static_cast<double>(k) * 1.5707963267948966;
    for (int step = 0; step < 3; ++step) x = std::nextafter(x, -INFINITY);
    for (int step = 0; step < 7; ++step, x = std::nextafter(x, INFINITY)) check_both(sines, cosines, x);
  }
  for (int64_t k = 1; k <= (int64_t{1} << 18); k *= 3) {
    const double x = static_cast<double>(k) * 1.5707963267948966;
    check_both(sines, cosines, x);
    check_both(sines, cosines, std::nextafter(x, 0.0));
  }
  sines.expect_none("sin next to k pi/2");
  cosines.expect_none("cos next to k pi/2");
}

TEST(SinCos, SpecialValuesAndTheDomain) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(elementary_test::same(sin_cos(-0.0).sin, -0.0));
  EXPECT_EQ(sin_cos(-0.0).cos, 1.0);
  EXPECT_EQ(sin_cos(0x1p-1074).sin, 0x1p-1074);
  for (double x : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 0x1.0000000000001p+19, -0x1p+20}) {
    EXPECT_TRUE(std::isnan(sin_cos(x).sin)) << x;
    EXPECT_TRUE(std::isnan(sin_cos(x).cos)) << x;
  }
  Disagreements sines, cosines;
  for (double x : {0x1p+19, -0x1p+19, 1.0, 0x1p-26, 0x1p-27, 0x1.fffffffffffffp-27, 0.7853981633974483})
    check_both(sines, cosines, x);
  sines.expect_none("sin at the edges");
  cosines.expect_none("cos at the edges");
  EXPECT_EQ(wsj::elementary::sin(2.5), sin_cos(2.5).sin);
  EXPECT_EQ(wsj::elementary::cos(2.5), sin_cos(2.5).cos);
}

}  // namespace
