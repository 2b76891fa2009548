// elementary::exp against MPFR: the domain of the peak weights, the whole
// range of doubles, subnormal results, hard-to-round arguments, special
// values, and the error bound that the fast evaluation's rounding test
// relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "elementary/elementary.h"
#include "elementary/exp_parts.h"
#include "support.h"

namespace {

using elementary_reference::correctly_rounded;
using elementary_reference::Number;
using elementary_test::Disagreements;
using elementary_test::Random;
using wsj::elementary::exp;

class ExpTest : public ::testing::Test {
 protected:
  static void sweep(const char *what, long count, uint64_t seed, double (*argument)(Random &)) {
    Random random(seed);
    Disagreements disagreements;
    for (long i = 0; i < count; ++i) {
      const double x = argument(random);
      disagreements.check(x, exp(x), correctly_rounded(mpfr_exp, x));
    }
    disagreements.expect_none(what);
  }
};

// The peak weights take e^(-50 (root - 1/2)) with root = ratio^(1/4) >= 0:
// arguments up to 25, densest in [-25, 25] (ratios up to 1).
TEST_F(ExpTest, PeakWeightDomain) {
  sweep("[-25, 25]", 3000000, 1, [](Random &r) { return r.uniform(-25.0, 25.0); });
  sweep("[-745, -25] (ratios above 1)", 300000, 2, [](Random &r) { return r.uniform(-708.0, -25.0); });
}

TEST_F(ExpTest, EveryBinadeOfArguments) {
  // |x| from 2^-1074 to 2^9 (beyond that the result is 0 or infinity).
  sweep("all binades", 1000000, 3, [](Random &r) { return r.binades(-1074, 10, true); });
}

TEST_F(ExpTest, SubnormalResultsAndOverflowEdge) {
  sweep("subnormal results", 200000, 4, [](Random &r) { return r.uniform(-745.2, -708.3); });
  sweep("edge of overflow", 50000, 5, [](Random &r) { return r.uniform(709.7, 709.8); });
}

// Arguments whose e^x lies extremely close to a midpoint between doubles,
// so that only the accurate path can decide: tiny ones, where
// e^x = 1 + x + x^2/2 + ... sits within 2^-100 or less of the midpoint next
// to 1 by construction.
TEST_F(ExpTest, HardToRound) {
  const double hard[] = {
      0x1p-53, -0x1p-54, 0x1.0000000000001p-53, -0x1.0000000000001p-54, 0x1.fffffffffffffp-54,
      -0x1.fffffffffffffp-55, 0x1p-52, -0x1p-53, 0x1.8p-53, 0x1p-60, -0x1p-60, 0x1p-61,
  };
  Disagreements disagreements;
  for (double x : hard) disagreements.check(x, exp(x), correctly_rounded(mpfr_exp, x));
  disagreements.expect_none("hard cases");
}

TEST_F(ExpTest, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Disagreements disagreements;
  for (double x : {0.0, -0.0, inf, -inf, 1.0, -1.0, 0x1p-1074, -0x1p-1074, 0x1.fffffffffffffp+1023,
                   -0x1.fffffffffffffp+1023, 709.782712893384, 709.7827128933841, -745.1332191019411,
                   -745.1332191019412, -708.3964185322641, -708.3964185322642, 709.78, 709.79, -745.14,
                   -708.39}) {
    disagreements.check(x, exp(x), correctly_rounded(mpfr_exp, x));
  }
  disagreements.expect_none("special values and thresholds");
  // A NaN comes back as it went in.
  EXPECT_EQ(elementary_test::bits(exp(nan)), elementary_test::bits(nan));
  EXPECT_EQ(elementary_test::bits(exp(-nan)), elementary_test::bits(-nan));
}

// The rounding test is sound only if hi + lo lies within kExpNearOneError of
// e^x / 2^exponent: measured on arguments of every kind.
TEST_F(ExpTest, FastEvaluationWithinItsErrorBound) {
  Random random(6);
  double worst = 0.0;
  for (long i = 0; i < 300000; ++i) {
    const double x = i % 2 ? random.uniform(-708.0, 709.0) : random.binades(-60, 9, true);
    // Both forms: of a double (exp itself) and of a double-double (pow's),
    // the latter with a low part of the size pow gives it.
    const double low = i % 3 == 0 ? 0.0 : std::ldexp(random.uniform(-0.5, 0.5), -44);
    const wsj::elementary::ScaledDoubleDouble y =
        low == 0.0 ? wsj::elementary::exp_near_one(x) : wsj::elementary::exp_near_one(x, low);
    Number exact(300), approximation(300), in(53);
    mpfr_set_d(in.v, x, MPFR_RNDN);
    mpfr_add_d(exact.v, in.v, low, MPFR_RNDN);
    mpfr_exp(exact.v, exact.v, MPFR_RNDN);
    mpfr_mul_2si(exact.v, exact.v, -y.exponent, MPFR_RNDN);
    mpfr_set_d(approximation.v, y.hi, MPFR_RNDN);
    mpfr_add_d(approximation.v, approximation.v, y.lo, MPFR_RNDN);
    mpfr_sub(approximation.v, approximation.v, exact.v, MPFR_RNDN);
    worst = std::fmax(worst, std::fabs(mpfr_get_d(approximation.v, MPFR_RNDN)) / wsj::elementary::kExpNearOneError);
  }
  // The derivation leaves a factor of four.
  EXPECT_LT(worst, 0.25) << "largest error / bound";
}

// The accurate path's error count bounds its real error, at 256 bits.
TEST_F(ExpTest, AccurateEvaluationWithinItsErrorCount) {
  Random random(7);
  for (int i = 0; i < 2000; ++i) {
    const double x = random.uniform(-745.0, 709.0);
    const auto e = wsj::elementary::exp_fixed(wsj::elementary::from_double<8>(x));
    Number exact(600), value(600), in(53);
    mpfr_set_d(in.v, x, MPFR_RNDN);
    mpfr_exp(exact.v, in.v, MPFR_RNDN);
    mpfr_mul_2si(exact.v, exact.v, 256 - e.exponent, MPFR_RNDN);  // in units
    mpfr_set_ui(value.v, 0, MPFR_RNDN);
    for (int limb = 8; limb >= 0; --limb) {
      mpfr_mul_2ui(value.v, value.v, 32, MPFR_RNDN);
      mpfr_add_ui(value.v, value.v, e.value.limb[limb], MPFR_RNDN);
    }
    mpfr_sub(value.v, value.v, exact.v, MPFR_RNDN);
    mpfr_abs(value.v, value.v, MPFR_RNDN);
    ASSERT_LE(mpfr_get_d(value.v, MPFR_RNDN), static_cast<double>(e.error)) << "x = " << x;
  }
}

}  // namespace
