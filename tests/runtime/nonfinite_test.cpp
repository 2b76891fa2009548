/*
 * Pins the exact encodings of the runtime's infinities and NaNs, in double and single precision,
 * and checks the classifying functions against them. Values are compared as integers through the
 * two bits overloads, since NaN never equals itself and == cannot tell one NaN pattern from
 * another. The constants are read at load, through their getters and after the initialise and
 * terminate calls, so a change along that path shows up.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "wavelet_smooth_jni/runtime.h"

namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Checked before anything calls rt_InitInfAndNaN: the values are there from load.
TEST(NonFinite, ConstantsHoldTheirBitPatternsFromLoadTime) {
  EXPECT_EQ(bits(rtInf), 0x7FF0000000000000ULL);
  EXPECT_EQ(bits(rtMinusInf), 0xFFF0000000000000ULL);
  EXPECT_EQ(bits(rtNaN), 0xFFF8000000000000ULL);
  EXPECT_EQ(bits(rtInfF), 0x7F800000U);
  EXPECT_EQ(bits(rtMinusInfF), 0xFF800000U);
  EXPECT_EQ(bits(rtNaNF), 0xFFC00000U);
}

TEST(NonFinite, GettersReturnTheSamePatterns) {
  EXPECT_EQ(bits(rtGetInf()), bits(rtInf));
  EXPECT_EQ(bits(rtGetMinusInf()), bits(rtMinusInf));
  EXPECT_EQ(bits(rtGetNaN()), 0xFFF8000000000000ULL);
  EXPECT_TRUE(std::signbit(rtGetNaN()));
  EXPECT_EQ(bits(rtGetInfF()), bits(rtInfF));
  EXPECT_EQ(bits(rtGetMinusInfF()), bits(rtMinusInfF));
  EXPECT_EQ(bits(rtGetNaNF()), bits(rtNaNF));
}

TEST(NonFinite, InitialiseAndTerminateChangeNothing) {
  for (int i = 0; i < 3; ++i) raman_denoise_initialize();
  rt_InitInfAndNaN(8);
  raman_denoise_terminate();
  EXPECT_EQ(bits(rtInf), 0x7FF0000000000000ULL);
  EXPECT_EQ(bits(rtMinusInf), 0xFFF0000000000000ULL);
  EXPECT_EQ(bits(rtNaN), 0xFFF8000000000000ULL);
  EXPECT_EQ(bits(rtNaNF), 0xFFC00000U);
}

TEST(NonFinite, Tests) {
  // Its sign bit is clear while rtNaN's is set, so a predicate that merely compared bits with
  // rtNaN would fail here.
  const double quiet_positive_nan = std::bit_cast<double>(0x7FF8000000000000ULL);
  // The quiet bit is clear, and only the nonzero 0x123 separates this pattern from +inf.
  const double payload_nan = std::bit_cast<double>(0x7FF0000000000123ULL);
  struct Case { const char *name; double x; bool is_inf; bool is_nan; };
  const Case cases[] = {
      {"zero", 0.0, false, false},          {"negative zero", -0.0, false, false},
      {"largest float", std::numeric_limits<float>::max(), false, false},
      {"+inf", rtInf, true, false},         {"-inf", rtMinusInf, true, false},
      {"rtNaN", rtNaN, false, true},        {"positive quiet NaN", quiet_positive_nan, false, true},
      {"signalling payload NaN", payload_nan, false, true},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(rtIsInf(c.x), c.is_inf) << c.name;
    EXPECT_EQ(rtIsNaN(c.x), c.is_nan) << c.name;
    // Narrowing keeps the class of each case: the biggest finite one is the largest float, as a
    // much bigger double would turn into infinity.
    EXPECT_EQ(rtIsInfF(static_cast<float>(c.x)), c.is_inf) << c.name;
    EXPECT_EQ(rtIsNaNF(static_cast<float>(c.x)), c.is_nan) << c.name;
  }
}

}  // namespace
