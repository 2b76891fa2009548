#include <gtest/gtest.h>

#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/blocks.h"
#include "wavelet_test_support.h"

namespace {

using wavelet_test::cascade_tolerance;
using wavelet_test::kSpectrum;
using wavelet_test::relative_difference;

// Each fixed-length synthesis with the analysis it inverts.
struct Pair {
  const char *name;
  int levels;
  void (*analyse)(const real_T *, real_T *);
  void (*synthesise)(const real_T *, real_T *);
};
const Pair kPairs[] = {{"modwt/imodwt", 10, modwt, imodwt},
                       {"b_modwt/b_imodwt", 4, b_modwt, b_imodwt}};

std::vector<double> synthesise(const Pair &pair, const std::vector<double> &w) {
  std::vector<double> x(1501);
  pair.synthesise(w.data(), x.data());
  return x;
}

TEST(Imodwt, InvertsTheAnalysis) {
  reference::Random random(51);
  const std::vector<double> x = random.uniform_vector(1501, -3, 7);
  for (const auto &pair : kPairs) {
    std::vector<double> w((pair.levels + 1) * 1501);
    pair.analyse(x.data(), w.data());
    // Measured: 1.3e-12, nearly all of it the stored filters' defect.
    EXPECT_LT(relative_difference(synthesise(pair, w), x), wavelet_test::round_trip_tolerance(kSpectrum, pair.levels))
        << pair.name;
  }
}

// Arbitrary coefficients (not those of any signal) against direct circular
// correlation with the upsampled filters, level by level.  A matrix with
// zero detail rows, carried up by the low-pass filter alone, is one case.
TEST(Imodwt, MatchesDirectCircularCorrelation) {
  reference::Random random(53);
  for (const auto &pair : kPairs) {
    const int rows = pair.levels + 1;
    std::vector<double> w = random.uniform_vector(rows * 1501);
    for (const bool zero_details : {false, true}) {
      if (zero_details) {
        for (int n = 0; n < 1501; ++n) {
          for (int row = 0; row < pair.levels; ++row) w[row + rows * n] = 0.0;
        }
      }
      const std::vector<long double> coefficients(w.begin(), w.end());
      const auto expected = reference::imodwt(coefficients, 1501, dv0, dv1, pair.levels);
      EXPECT_LT(relative_difference(synthesise(pair, w), expected), cascade_tolerance(kSpectrum, pair.levels))
          << pair.name << (zero_details ? ", zero details" : "");
    }
  }
}

TEST(Imodwt, ZeroMatrixGivesZeroSignal) {
  for (const auto &pair : kPairs) {
    for (double v : synthesise(pair, std::vector<double>((pair.levels + 1) * 1501, 0.0))) {
      ASSERT_EQ(v, 0.0) << pair.name;
    }
  }
}

// A single 1 in the scaling value of sample 0 (index 4 of the column-major
// matrix) spreads into the four-fold low-pass filter, whose taps add up to
// (sum g)^4.  The sum is the DC bin of the last inverse transform, and each
// Bluestein transform on the way (the filter spectrum, two per level) rounds
// it by a few 1e-16 (measured: 3.2e-15 in all, well within the cascade's
// bound); reading the layout wrongly misses by about 1.
TEST(Imodwt, ScalingImpulseSumsToTheLowPassGain) {
  std::vector<double> w(5 * 1501, 0.0);
  w[4] = 1.0;
  long double total = 0;
  for (double v : synthesise(kPairs[1], w)) total += v;
  long double gain = 1;
  for (int level = 0; level < 4; ++level) gain *= wavelet_test::tap_sum(dv0);
  EXPECT_NEAR(total, gain, cascade_tolerance(kSpectrum, kPairs[1].levels));
}

}  // namespace
