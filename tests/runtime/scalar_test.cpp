/*
 * Checks the scalar helpers where they could part from plain C++ operators or the standard
 * library: zero divisors, integer overflow, infinities, NaN and signed zero. Expected numbers are
 * compared exactly, and where a zero's sign or a NaN's pattern matters the test looks at the bits
 * or the sign. The later tests also cover helpers that write through pointers, to a separate
 * output or in place.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "wavelet_smooth_jni/runtime.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Scalar, ModAndDivision) {
  EXPECT_EQ(b_mod(-1), -1);
  EXPECT_EQ(b_mod(1501), 0);
  // The divisor is 1501: 768000 - 511 * 1501 = 989.
  EXPECT_EQ(b_mod(1500 * 512), 989);
  EXPECT_EQ(b_mod(0), 0);

  struct Case { int32_T num, den, quotient; };
  // Quotients truncate toward zero, a zero divisor saturates by the numerator's sign (0 / 0 counts
  // as positive), and INT32_MIN / -1 wraps, which the built-in operator leaves undefined.
  const Case cases[] = {
      {7, 0, INT32_MAX}, {0, 0, INT32_MAX}, {-7, 0, INT32_MIN}, {-7, 2, -3},
      {7, -2, -3},       {-7, -2, 3},       {INT32_MIN, -1, INT32_MIN},
      {INT32_MIN, 1, INT32_MIN}, {INT32_MAX, 2, 1073741823}, {INT32_MIN, 2, -1073741824},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(div_s32(c.num, c.den), c.quotient) << c.num << " / " << c.den;
  }
  EXPECT_EQ(c_mod(-7, 2), -1);
  EXPECT_EQ(c_mod(7, -2), 1);
  EXPECT_EQ(c_mod(5, 0), 5);
  EXPECT_EQ(c_mod(3000, 1501), 1499);
  EXPECT_EQ(c_mod(INT32_MIN, -1), 0);
}

TEST(Scalar, PowerSpecialCases) {
  struct Case { const char *name; double base, exponent, expected; };
  // std::pow gives 1 for NaN^0 and 1^NaN and +0 for (-0)^0.5, so forwarding those rows to it would
  // fail.
  const Case cases[] = {
      {"negative base, fractional exponent", -8, 1.0 / 3.0, kNaN},
      {"negative base, whole exponent", -8, 3, -512},
      {"0.5^+inf", 0.5, kInf, 0},
      {"2^-inf", 2, -kInf, 0},
      {"2^+inf", 2, kInf, kInf},
      {"0.5^-inf", 0.5, -kInf, kInf},
      {"(-1)^+inf", -1, kInf, 1},
      {"NaN^0: the NaN rule comes first", kNaN, 0, kNaN},
      {"1^NaN", 1, kNaN, kNaN},
      {"x^-0", 3, -0.0, 1},
      {"x^1", -2.5, 1, -2.5},
      {"0^-1", 0, -1, kInf},
      {"x^2", 3, 2, 9},
      {"16^0.25", 16, 0.25, 2},
      {"sqrt of -0 keeps -0", -0.0, 0.5, -0.0},
      {"(-4)^0.5 is not a root", -4, 0.5, kNaN},
      {"10^-3", 10, -3, std::pow(10.0, -3.0)},
  };
  for (const auto &c : cases) {
    const double got = rt_powd_snf(c.base, c.exponent);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.name;
      // Being some NaN is not enough: the result must carry rtNaN's own pattern.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(rtNaN)) << c.name;
    } else {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(c.expected))
          << c.name << ": " << got;
    }
  }
}

TEST(Scalar, Log2Rule) {
  EXPECT_EQ(b_log2(1.0), 0.0);
  EXPECT_EQ(b_log2(8.0), 3.0);
  EXPECT_EQ(b_log2(0.25), -2.0);
  // 1501 is split as (1501 / 2048) * 2^11; equality is exact, so the steps must round the same
  // way.
  EXPECT_EQ(b_log2(1501.0), std::log(1501.0 / 2048.0) / 0.6931471805599453 + 11.0);
  EXPECT_EQ(b_log2(1.25), std::log(1.25) / 0.6931471805599453);
  EXPECT_EQ(b_log2(kInf), kInf);
  EXPECT_TRUE(std::isnan(b_log2(kNaN)));
}

TEST(Scalar, AbsoluteValues) {
  double x[1501], y[1501];
  for (int i = 0; i < 1501; ++i) x[i] = (i % 2 ? -1.0 : 1.0) * i;
  x[0] = -0.0;
  x[1] = kNaN;
  b_abs(x, y);
  EXPECT_FALSE(std::signbit(y[0]));
  EXPECT_TRUE(std::isnan(y[1]));
  EXPECT_EQ(y[1499], 1499.0);

  // The 7s here and the 9s in out_size are sentinels: one that survives marks an element that was
  // not written.
  double out[4] = {7, 7, 7, 7};
  int32_T out_size[2] = {9, 9};
  const int32_T empty[2] = {1, 0};
  c_abs(x, empty, out, out_size);
  EXPECT_EQ(out_size[0], 1);
  EXPECT_EQ(out_size[1], 0);
  EXPECT_EQ(out[0], 7.0) << "nothing written for an empty row";

  const int32_T row[2] = {5, 3};  // the row count is ignored
  const double values[3] = {-1.5, 2.0, -0.0};
  c_abs(values, row, out, out_size);
  EXPECT_EQ(out_size[1], 3);
  EXPECT_EQ(out[0], 1.5);
  EXPECT_EQ(out[3], 7.0);
}

TEST(Scalar, LogAndRootInPlace) {
  double v = -0.0;
  // The root of -0 is -0 under IEEE 754, hence the sign test; == would accept +0 as well.
  c_sqrt(&v);
  EXPECT_TRUE(std::signbit(v));
  v = -1.0;
  c_sqrt(&v);
  EXPECT_TRUE(std::isnan(v));
  v = 1501.0;
  c_log(&v);
  EXPECT_EQ(v, 7.313886831633462);
  EXPECT_EQ(b_log(1501.0), 7.313886831633462);
  EXPECT_EQ(b_sqrt(2.0), 1.4142135623730951);
}

}  // namespace
