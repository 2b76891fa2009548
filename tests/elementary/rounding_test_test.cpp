// The rounding test behind every fast path: an approximation hi + lo with an
// error bound decides only when no number within the bound could round
// elsewhere, at powers of two (where the spacing halves below) included.
#include <gtest/gtest.h>

#include <cmath>

#include "elementary/log_parts.h"
#include "elementary/rounding_test.h"
#include "support.h"

namespace {

using wsj::elementary::rounds_to_hi;

TEST(RoundingTest, DecidesOnlyAwayFromMidpoints) {
  struct Case {
    const char *name;
    double hi, lo, err;
    bool decided;
  };
  const double u = 0x1p-53;  // half an ulp of numbers in [1, 2)
  const Case cases[] = {
      {"centre of the interval", 1.5, 0.0, 0x1p-60, true},
      {"just inside above", 1.5, u - 0x1p-70, 0x1p-71, true},
      {"reaching the midpoint above", 1.5, u - 0x1p-70, 0x1p-70, false},
      {"just inside below", 1.5, -u + 0x1p-70, 0x1p-71, true},
      {"reaching the midpoint below", 1.5, -u + 0x1p-70, 0x1p-70, false},
      // At 1 the doubles below are twice as close: the midpoint below is
      // 1 - 2^-54, above it 1 + 2^-53.
      {"below a power of two, inside", 1.0, -0x1p-54 + 0x1p-70, 0x1p-71, true},
      {"below a power of two, past the nearer midpoint", 1.0, -0x1p-54 - 0x1p-70, 0x1p-72, false},
      {"above a power of two uses the wider half", 1.0, 0x1p-54, 0x1p-60, true},
      {"a huge bound never decides", 1.25, 0.0, 1.0, false},
  };
  for (const Case &c : cases) EXPECT_EQ(rounds_to_hi(c.hi, c.lo, c.err), c.decided) << c.name;
}

// The logarithm's fast evaluation stays within the error it reports, which
// the rounding test relies on: measured against MPFR over every binade and
// next to 1.
TEST(RoundingTest, LogFastEvaluationWithinItsBound) {
  elementary_test::Random random(71);
  double worst = 0.0;
  for (long i = 0; i < 200000; ++i) {
    const double x = i % 2 ? std::fabs(random.binades(-1074, 1024, false)) : random.uniform(0.97, 1.03);
    const wsj::elementary::LogApproximation a = wsj::elementary::log_near(x);
    elementary_reference::Number exact(300), approximation(300), in(53);
    mpfr_set_d(in.v, x, MPFR_RNDN);
    mpfr_log(exact.v, in.v, MPFR_RNDN);
    mpfr_set_d(approximation.v, a.value.hi, MPFR_RNDN);
    mpfr_add_d(approximation.v, approximation.v, a.value.lo, MPFR_RNDN);
    mpfr_sub(approximation.v, approximation.v, exact.v, MPFR_RNDN);
    if (x == 1.0) continue;
    worst = std::fmax(worst, std::fabs(mpfr_get_d(approximation.v, MPFR_RNDN)) / a.error);
  }
  // The bound carries a factor of two beyond its derivation.
  EXPECT_LT(worst, 0.5) << "largest error / bound";
}

}  // namespace
