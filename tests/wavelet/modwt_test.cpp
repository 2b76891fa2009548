#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/blocks.h"
#include "wavelet_test_support.h"

namespace {

using wavelet_test::cascade_tolerance;
using wavelet_test::kSpectrum;
using wavelet_test::relative_difference;

// The two fixed-length analyses differ only in the level count.
struct Analysis {
  const char *name;
  int levels;
  void (*transform)(const real_T *, real_T *);
};
const Analysis kAnalyses[] = {{"modwt", 10, modwt}, {"b_modwt", 4, b_modwt}};

std::vector<double> analyse(const Analysis &analysis, const std::vector<double> &x) {
  std::vector<double> w((analysis.levels + 1) * 1501);
  analysis.transform(x.data(), w.data());
  return w;
}

// Every coefficient, in its place in the column-major layout, against direct
// circular convolution with the upsampled filters.
TEST(Modwt, MatchesDirectCircularConvolution) {
  reference::Random random(41);
  const std::vector<double> x = random.uniform_vector(1501);
  for (const auto &analysis : kAnalyses) {
    const auto expected = reference::modwt(x, dv0, dv1, analysis.levels);
    EXPECT_LT(relative_difference(analyse(analysis, x), expected), cascade_tolerance(kSpectrum, analysis.levels))
        << analysis.name;
  }
}

// Level 1 of an impulse is the wavelet filter itself, starting at the
// impulse and wrapping past the end of the period.
TEST(Modwt, ImpulseGivesTheWaveletFilterAtLevelOne) {
  for (const int position : {0, 1495}) {
    std::vector<double> x(1501, 0.0);
    x[position] = 1.0;
    const auto w = analyse(kAnalyses[1], x);
    std::vector<double> expected(1501, 0.0);
    for (int l = 0; l < 8; ++l) expected[(position + l) % 1501] = dv1[l];
    for (int n = 0; n < 1501; ++n) {
      EXPECT_NEAR(w[0 + 5 * n], expected[n], cascade_tolerance(kSpectrum, kAnalyses[1].levels))
          << "impulse at " << position << ", column " << n;
    }
  }
}

// A constant a gives details a (sum g)^(j-1) (sum h), about -8e-13 a since the
// stored wavelet taps do not sum to exactly zero, and the scaling row
// a (sum g)^J ~ a.  Also pins the row order: details first, scaling last.
// The rounding of the cascade is about 2e-13 a at ten levels: a detail row
// of exact zeros would still miss.
TEST(Modwt, ConstantInput) {
  const double a = 3.75;
  const long double g_sum = wavelet_test::tap_sum(dv0), h_sum = wavelet_test::tap_sum(dv1);
  for (const auto &analysis : kAnalyses) {
    const auto w = analyse(analysis, std::vector<double>(1501, a));
    const int rows = analysis.levels + 1;
    const long double tolerance = cascade_tolerance(kSpectrum, analysis.levels) * a;
    for (int n = 0; n < 1501; ++n) {
      long double level_scale = a;
      for (int row = 0; row < analysis.levels; ++row) {
        ASSERT_NEAR(w[row + rows * n], level_scale * h_sum, tolerance)
            << analysis.name << " row " << row << " column " << n;
        level_scale *= g_sum;
      }
      ASSERT_NEAR(w[analysis.levels + rows * n], level_scale, tolerance) << analysis.name << " column " << n;
    }
  }
}

TEST(Modwt, ZeroInputGivesZeroCoefficients) {
  for (const auto &analysis : kAnalyses) {
    for (double value : analyse(analysis, std::vector<double>(1501, 0.0))) {
      ASSERT_EQ(value, 0.0) << analysis.name;
    }
  }
}

// The transform is orthonormal up to the accuracy of the stored filters
// (measured: the energy moves by 6e-13).
TEST(Modwt, PreservesEnergy) {
  reference::Random random(43);
  const std::vector<double> x = random.uniform_vector(1501, -2, 5);
  long double signal_energy = 0;
  for (double v : x) signal_energy += static_cast<long double>(v) * v;
  for (const auto &analysis : kAnalyses) {
    long double coefficient_energy = 0;
    for (double v : analyse(analysis, x)) coefficient_energy += static_cast<long double>(v) * v;
    EXPECT_NEAR(coefficient_energy / signal_energy, 1.0L,
                wavelet_test::round_trip_tolerance(kSpectrum, analysis.levels))
        << analysis.name;
  }
}

}  // namespace
