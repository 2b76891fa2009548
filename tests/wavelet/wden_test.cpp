#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni.h"
#include "wavelet_test_support.h"

namespace {

std::vector<double> denoise(const std::vector<double> &x) {
  std::vector<double> xd(1501);
  wden(x.data(), xd.data());
  return xd;
}

// 10-level universal-threshold shrinkage computed independently: direct MODWT,
// per level sigma = sqrt(2) median|w_j| / 0.6745 and
// t = sigma sqrt(2 ln 1501 / 2^j), soft thresholding, direct synthesis.
std::vector<long double> reference_denoise(const std::vector<double> &x) {
  auto w = reference::modwt(x, dv0, dv1, 10);
  for (int level = 1; level <= 10; ++level) {
    std::vector<long double> magnitudes(1501);
    for (int n = 0; n < 1501; ++n) magnitudes[n] = std::fabs(w[(level - 1) + 11 * n]);
    std::nth_element(magnitudes.begin(), magnitudes.begin() + 750, magnitudes.end());
    const long double sigma = std::sqrt(2.0L) * magnitudes[750] / 0.6745L;
    const long double t = sigma * std::sqrt(2 * std::log(1501.0L) / std::ldexp(1.0L, level));
    for (int n = 0; n < 1501; ++n) {
      long double &c = w[(level - 1) + 11 * n];
      c = std::fabs(c) > t ? std::copysign(std::fabs(c) - t, c) : 0.0L;
    }
  }
  return reference::imodwt(w, 1501, dv0, dv1, 10);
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
  EXPECT_LT(wavelet_test::relative_difference(denoise(x), expected), 1e-12L);
}

TEST(Wden, DegenerateSpectra) {
  const auto zero = denoise(std::vector<double>(1501, 0.0));
  for (double v : zero) ASSERT_EQ(v, 0.0) << "zero spectrum";

  const double level = 0.0125;
  for (double v : denoise(std::vector<double>(1501, level))) {
    ASSERT_NEAR(v, level, 1e-11 * level) << "constant spectrum";
  }

  std::vector<double> with_nan(1501, 1.0);
  with_nan[700] = std::numeric_limits<double>::quiet_NaN();
  for (double v : denoise(with_nan)) ASSERT_TRUE(std::isnan(v)) << "one NaN sample";
}

}  // namespace
