#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/blocks.h"
#include "wavelet_test_support.h"

namespace {

constexpr int kWdenLevels = 10;

std::vector<double> denoise(const std::vector<double> &x) {
  std::vector<double> xd(1501);
  wden(x.data(), xd.data());
  return xd;
}

// 10-level universal-threshold shrinkage computed independently: direct MODWT,
// per level sigma = sqrt(2) median|w_j| / 0.6745 and
// t = sigma sqrt(2 ln 1501 / 2^j), soft thresholding, direct synthesis.
std::vector<long double> reference_denoise(const std::vector<double> &x) {
  auto w = reference::modwt(x, dv0, dv1, kWdenLevels);
  for (int level = 1; level <= kWdenLevels; ++level) {
    std::vector<long double> magnitudes(1501);
    for (int n = 0; n < 1501; ++n) magnitudes[n] = std::fabs(w[(level - 1) + (kWdenLevels + 1) * n]);
    std::nth_element(magnitudes.begin(), magnitudes.begin() + 750, magnitudes.end());
    const long double sigma = std::sqrt(2.0L) * magnitudes[750] / 0.6745L;
    const long double t = sigma * std::sqrt(2 * std::log(1501.0L) / std::ldexp(1.0L, level));
    for (int n = 0; n < 1501; ++n) {
      long double &c = w[(level - 1) + (kWdenLevels + 1) * n];
      c = std::fabs(c) > t ? std::copysign(std::fabs(c) - t, c) : 0.0L;
    }
  }
  return reference::imodwt(w, 1501, dv0, dv1, kWdenLevels);
}

// A noisy spectrum: two peaks on a sloping background.
TEST(Wden, MatchesIndependentShrinkage) {
  reference::Random random(61);
  std::vector<double> x(1501);
  for (int n = 0; n < 1501; ++n) {
    const double peak1 = std::exp(-0.5 * std::pow((n - 400) / 12.0, 2));
    const double peak2 = 0.6 * std::exp(-0.5 * std::pow((n - 1100) / 30.0, 2));
    x[n] = 0.2 + 1e-4 * n + peak1 + peak2 + 0.05 * random.uniform();
  }
  const auto expected = reference_denoise(x);
  // Analysis and synthesis round; the thresholds move by a few roundings of
  // theirs, which shifts each shrunk coefficient by as little.
  EXPECT_LT(wavelet_test::relative_difference(denoise(x), expected),
            2 * wavelet_test::cascade_tolerance(wavelet_test::kSpectrum, kWdenLevels));
}

TEST(Wden, DegenerateSpectra) {
  const auto zero = denoise(std::vector<double>(1501, 0.0));
  for (double v : zero) ASSERT_EQ(v, 0.0) << "zero spectrum";

  // A constant's details are some 8e-13 of it: removing them moves the
  // result far less than the round trip's own error.
  const double level = 0.0125;
  const long double tolerance = wavelet_test::round_trip_tolerance(wavelet_test::kSpectrum, kWdenLevels) * level;
  for (double v : denoise(std::vector<double>(1501, level))) {
    ASSERT_NEAR(v, level, tolerance) << "constant spectrum";
  }

  std::vector<double> with_nan(1501, 1.0);
  with_nan[700] = std::numeric_limits<double>::quiet_NaN();
  for (double v : denoise(with_nan)) ASSERT_TRUE(std::isnan(v)) << "one NaN sample";
}

}  // namespace
