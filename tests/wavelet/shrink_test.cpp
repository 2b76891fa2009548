// The level rule of the wavelet shrinkage (wden and both passes of the
// pipeline) and the index arithmetic of the upsampled filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "reference.h"
#include "wavelet/modwt_kernels.h"
#include "wavelet/shrink.h"
#include "wavelet_smooth_jni/blocks.h"
#include "wavelet_test_support.h"

namespace {

// A threshold differs from its closed form by a few roundings of sqrt,
// products and quotients.
constexpr double kThresholdTolerance = 8 * std::numeric_limits<double>::epsilon();

TEST(LevelThreshold, MatchesTheClosedForm) {
  const long double log_lengths[] = {std::log(1501.0L), std::log(7.0L)};
  for (const double median_magnitude : {1e-6, 0.3, 17.0}) {
    for (const long double log_length : log_lengths) {
      double previous = 0.0;
      for (int level = 1; level <= 10; ++level) {
        const double factor = std::ldexp(1.0, level);
        const double t = wsj::level_threshold(median_magnitude, factor, static_cast<double>(log_length));
        // t = sigma sqrt(2 ln N / 2^j), sigma = sqrt 2 median / 0.6745.
        const long double sigma = std::sqrt(2.0L) * median_magnitude / 0.6745L;
        const long double expected = sigma * std::sqrt(2 * log_length / std::ldexp(1.0L, level));
        EXPECT_NEAR(t, static_cast<double>(expected), kThresholdTolerance * t) << level;
        if (level > 1) {
          EXPECT_NEAR(previous / t, std::sqrt(2.0), kThresholdTolerance) << "falls by sqrt 2";
        }
        previous = t;
      }
    }
  }
  EXPECT_EQ(wsj::level_threshold(0.0, 2.0, wsj::kLogSpectrumLength), 0.0);
  EXPECT_TRUE(std::isnan(wsj::level_threshold(std::numeric_limits<double>::quiet_NaN(), 2.0, 1.0)));
  EXPECT_EQ(wsj::kLogSpectrumLength, std::log(1501.0)) << "the constant is the double nearest ln 1501";
}

// The rule written out independently: median by nth_element, soft threshold
// by copysign and max (the same roundings, so the same bits).
std::vector<double> shrunk_by_definition(std::vector<double> w, int levels, int n, double log_length) {
  const int rows = levels + 1;
  for (int level = 1; level <= levels; ++level) {
    std::vector<double> magnitudes(n);
    for (int k = 0; k < n; ++k) magnitudes[k] = std::fabs(w[(level - 1) + rows * k]);
    std::nth_element(magnitudes.begin(), magnitudes.begin() + n / 2, magnitudes.end());
    const double sigma = (magnitudes[n / 2] * 1.4142135623730951) / 0.6745;
    const double t = std::sqrt(((sigma * (sigma + sigma)) / std::ldexp(1.0, level)) * log_length);
    for (int k = 0; k < n; ++k) {
      double &c = w[(level - 1) + rows * k];
      c = std::copysign(std::max(std::fabs(c) - t, 0.0), c);
    }
  }
  return w;
}

TEST(ShrinkDetails, EachLevelByItsOwnThresholdAndTheScalingRowUntouched) {
  struct Case {
    const char *name;
    int levels;
    int n;
    double log_length;
  };
  const Case cases[] = {
      {"ten levels, full length", 10, 1501, wsj::kLogSpectrumLength},
      {"four levels, full length", 4, 1501, std::log(1501.0)},
      {"four levels, short row", 4, 11, std::log(11.0)},
  };
  for (const Case &c : cases) {
    const int rows = c.levels + 1;
    // Scale the rows differently so that every level has its own threshold
    // and some values of each row survive it.
    std::vector<double> w = reference::Random(5).uniform_vector(static_cast<std::size_t>(rows) * c.n, 0.1, 2.0);
    for (std::size_t i = 0; i < w.size(); ++i) w[i] *= (i % 3 == 0 ? -1.0 : 1.0) * std::ldexp(1.0, -static_cast<int>(i % rows));
    const auto expected = shrunk_by_definition(w, c.levels, c.n, c.log_length);
    auto work = std::make_unique<wsj::ShrinkWork>();
    wsj::shrink_details({w.data(), rows}, c.levels, c.n, c.log_length, *work);
    for (std::size_t i = 0; i < w.size(); ++i) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(w[i]), std::bit_cast<std::uint64_t>(expected[i]))
          << c.name << ", row " << i % rows << ", column " << i / rows;
    }
  }
}

// 2^(level-1) mod period by doubling, one level at a time.
int32_T stride_by_doubling(int32_T level, int32_T period) {
  int64_t stride = 1 % period;
  for (int32_T j = 1; j < level; ++j) stride = (stride + stride) % period;
  return static_cast<int32_T>(stride);
}

TEST(UpsampledIndex, StrideIsTwoToTheLevelMinusOneModuloThePeriod) {
  for (const int32_T period : {1, 2, 3, 7, 8, 14, 1000, 1501, 4096, 2147483647}) {
    for (int32_T level = 0; level <= 80; ++level) {
      ASSERT_EQ(wsj::upsampling_stride(level, period), stride_by_doubling(level, period))
          << "level " << level << ", period " << period;
    }
  }
  // Fermat: 2^(p-1) = 1 mod a prime p, so level p gives stride 1.
  EXPECT_EQ(wsj::upsampling_stride(1000003, 1000003), 1);
  EXPECT_EQ(wsj::upsampling_stride(2147483647, 2147483647), 1);
}

// The synthesis of R rows visits levels R - 1 down to 1; a stride found by
// doubling once per level makes it quadratic in R.
TEST(UpsampledIndex, StrideCostsLogarithmicallyManyProducts) {
  for (const int32_T level : {1, 2, 40000, 1 << 20, 2147483647}) {
    int32_T steps = -1;
    wsj::upsampling_stride(level, 1501, &steps);
    const int32_T bits = std::bit_width(static_cast<uint32_t>(level > 1 ? level - 1 : 0));
    EXPECT_LE(steps, 2 * bits) << level;
  }
}

// 40,000 rows of one column: 39,999 levels of a length-8 periodic
// extension.  With all detail rows zero every level multiplies the constant
// by the sum of the scaling filter.
TEST(UpsampledIndex, SynthesisOfVeryManyLevels) {
  const int rows = 40000;
  std::vector<double> w(rows, 0.0);
  w[rows - 1] = 3.0;
  int32_T size[2] = {rows, 1};
  const DynArray_real_T matrix{w.data(), size, rows, 2, false};
  double x = 0.0;
  int32_T x_size[2] = {-1, -1};
  c_imodwt(&matrix, &x, x_size);
  ASSERT_EQ(x_size[0], 1);
  ASSERT_EQ(x_size[1], 1);
  long double gain = 0;
  for (int l = 0; l < 8; ++l) gain += dv0[l];
  const long double expected = 3.0L * std::pow(gain, static_cast<long double>(rows - 1));
  // Each level adds the rounding of a one-level cascade of length-8
  // transforms, of the value's size.
  EXPECT_NEAR(x, static_cast<double>(expected), rows * wavelet_test::cascade_tolerance(8, 1) * 3.0L);
}

}  // namespace
