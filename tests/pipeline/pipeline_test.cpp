#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/stages.h"
#include "same_bits.h"
#include "synthetic_spectrum.h"
#include "test_data.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;
constexpr int kN = RAMAN_DENOISE_SAMPLES;

struct Result {
  Vector out;
  Vector in;  // what the pipeline left in its input array
};

Result denoise(const Vector &spectrum) {
  Result r{Vector(kN), spectrum};
  raman_denoise(r.in.data(), r.out.data());
  return r;
}

// ---- Whole-pipeline invariants -------------------------------------------

TEST(Pipeline, NaNAnywhereGivesNaNEverywhere) {
  for (int position : {0, 700, 1500}) {
    Vector spectrum = synthetic::make(3).noisy;
    spectrum[position] = std::numeric_limits<double>::quiet_NaN();
    const auto r = denoise(spectrum);
    EXPECT_TRUE(std::all_of(r.out.begin(), r.out.end(), [](double v) { return std::isnan(v); }))
        << position;
    EXPECT_TRUE(std::all_of(r.in.begin(), r.in.end(), [](double v) { return std::isnan(v); }))
        << position;
  }
}

TEST(Pipeline, ScalingByPowersOfTwoAndSignIsExact) {
  const Vector spectrum = synthetic::make(4).noisy;
  const auto base = denoise(spectrum);
  for (double factor : {2.0, 0x1p-10, -1.0}) {
    Vector scaled = spectrum;
    for (auto &v : scaled) v *= factor;
    const auto r = denoise(scaled);
    Vector expected = base.out;
    for (auto &v : expected) v *= factor;
    EXPECT_TRUE(same_bits(r.out, expected)) << factor;
    EXPECT_TRUE(same_bits(r.in, base.in)) << "intermediate unchanged for factor " << factor;
  }
}

TEST(Pipeline, IntermediatePlusBaselineGivesTheInputBack) {
  const Vector spectrum = synthetic::make(5).noisy;
  const auto r = denoise(spectrum);
  double sum = spectrum[0];
  for (int i = 1; i < kN; ++i) sum += spectrum[i];
  Vector x(kN), scratch(kN), baseline(kN);
  for (int i = 0; i < kN; ++i) x[i] = spectrum[i] / sum;
  const auto work = std::make_unique<wsj::PipelineWork>();
  wsj::estimate_baseline(x.data(), scratch.data(), baseline.data(), work->stage.baseline);
  // Four roundings of half an ulp (the division by the sum, the baseline
  // taken off and added back, the product with the sum), each of the size
  // of the sample or of the baseline at the input's scale.
  constexpr double kEps = std::numeric_limits<double>::epsilon();
  for (int i = 0; i < kN; ++i) {
    const double tolerance = 2 * kEps * (std::fabs(spectrum[i]) + std::fabs(sum * baseline[i]));
    ASSERT_NEAR(sum * (r.in[i] + baseline[i]), spectrum[i], tolerance) << i;
  }
}

TEST(Pipeline, RepeatedCallsAreIdentical) {
  const Vector spectrum = synthetic::make(6).noisy;
  const auto first = denoise(spectrum);
  denoise(synthetic::make(99).noisy);  // the pooled workspace is reused in between
  const auto again = denoise(spectrum);
  EXPECT_TRUE(same_bits(first.out, again.out));
  EXPECT_TRUE(same_bits(first.in, again.in));
}

// ---- Stage pieces ---------------------------------------------------------

TEST(BaselineStage, ModalBinIsTheFirstOfGreatestCount) {
  struct Case { const char *name; std::vector<double> counts; int32_T bin; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"single bin", {7}, 1},
      {"tie goes to the lower bin", {3, 9, 2, 9}, 2},
      {"maximum last", {1, 2, 3}, 3},
      {"leading NaN skipped", {nan, 4, 5}, 3},
      {"all NaN", {nan, nan}, 1},
  };
  for (const auto &c : cases) {
    Vector data = c.counts;
    int32_T size[2] = {1, static_cast<int32_T>(data.size())};
    DynArray_real_T counts{data.data(), size, size[1], 2, false};
    EXPECT_EQ(wsj::modal_bin(&counts), c.bin) << c.name;
  }
}

TEST(BaselineStage, BackgroundPointsAreStrictlyBelowTheLevel) {
  Vector u(kN, 1.0);
  u[0] = 0.5;                                       // below
  u[10] = 0.75;                                     // exactly at the level: not taken
  u[20] = std::numeric_limits<double>::quiet_NaN();  // never taken
  u[1500] = -3.0;                                   // below
  int16_t points[kN];
  const int32_T m = wsj::background_points(u.data(), 0.75, points);
  ASSERT_EQ(m, 2);
  EXPECT_EQ(points[0], 1);
  EXPECT_EQ(points[1], 1501);
  EXPECT_EQ(wsj::background_points(u.data(), 2.0, points), kN - 1) << "all but the NaN";
}

TEST(FusionWeights, ExactValues) {
  EXPECT_EQ(wsj::fusion_weight(1.0), 1.0 / (std::exp(-25.0) + 1.0)) << "at r = M";
  EXPECT_EQ(wsj::fusion_weight(0.0), 1.0 / (std::exp(25.0) + 1.0)) << "at r = 0";
  EXPECT_EQ(wsj::fusion_weight(1.0 / 16.0), 0.5) << "|r| = M / 16";
  EXPECT_TRUE(std::isnan(wsj::fusion_weight(-0.5))) << "a negative ratio has no fourth root";
  EXPECT_TRUE(std::isnan(wsj::fusion_weight(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(wsj::fusion_weight(std::numeric_limits<double>::infinity()), 1.0);
}

TEST(FusionWeights, ScaleIsTheLargestSignedValueWhenPositive) {
  struct Case { const char *name; std::vector<double> r; double scale; bool by_magnitude; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"largest signed value", {-5, 2, 1}, 2, false},  // r = -5 then has ratio 2.5: weight ~1
      {"r = -M weighs like r = M", {-2, 2}, 2, false},
      {"leading NaN skipped", {nan, 3, 1}, 3, false},
      {"single value", {4}, 4, false},
      // No positive value: the largest magnitude scales the ratios instead of
      // a non-positive M, which would make every weight NaN.
      {"all negative", {-1, -4, -2}, 4, true},
      {"zero maximum", {0, -3}, 3, true},
      {"all zero", {0, 0, -0.0}, 0, true},
  };
  for (const auto &c : cases) {
    const wsj::FusionScale scale = wsj::fusion_scale(c.r.data(), static_cast<int32_T>(c.r.size()));
    EXPECT_EQ(scale.value, c.scale) << c.name;
    EXPECT_EQ(scale.by_magnitude, c.by_magnitude) << c.name;
  }
  const double all_nan[2] = {nan, nan};
  const wsj::FusionScale scale = wsj::fusion_scale(all_nan, 2);
  EXPECT_TRUE(std::isnan(scale.value));
  EXPECT_FALSE(scale.by_magnitude) << "NaN propagates; no safeguard is taken";
}

// ---- Real and synthetic spectra -------------------------------------------

// A measured basalt spectrum whose cubic baseline overshoots the data, so the
// heavily smoothed signal is negative everywhere.
TEST(RealSpectra, BaselineAboveTheDataStillGivesAFiniteResult) {
  const Vector spectrum = load_test_data("rock_basalt_ipgp_G2_phase3.txt");
  ASSERT_EQ(spectrum.size(), static_cast<std::size_t>(kN));

  // Rerun the stages to confirm the fixture exercises the no-positive-value case.
  double sum = spectrum[0];
  for (int i = 1; i < kN; ++i) sum += spectrum[i];
  Vector x(kN), scratch(kN), b(kN), d(kN), r(kN), w(kN);
  for (int i = 0; i < kN; ++i) x[i] = spectrum[i] / sum;
  const auto work = std::make_unique<wsj::PipelineWork>();
  wsj::estimate_baseline(x.data(), scratch.data(), b.data(), work->stage.baseline);
  for (int i = 0; i < kN; ++i) x[i] = x[i] - b[i];
  wsj::threshold_details(x.data(), d.data(), work->stage.detail);
  EXPECT_TRUE(wsj::fuse_peaks(d.data(), r.data(), w.data(), work->stage.fusion))
      << "the stage reports the magnitude scaling";
  EXPECT_LE(*std::max_element(r.begin(), r.end()), 0.0);
  for (int i = 0; i < kN; ++i) ASSERT_TRUE(w[i] >= 0.0 && w[i] <= 1.0) << i;

  const auto result = denoise(spectrum);
  double deviation = 0.0, scale = 0.0;
  for (int i = 0; i < kN; ++i) {
    ASSERT_TRUE(std::isfinite(result.out[i])) << i;
    deviation += std::fabs(result.out[i] - spectrum[i]);
    scale += std::fabs(spectrum[i]);
  }
  // The spectrum's noise is a few percent of its level.
  constexpr double kMostMeanDeviation = 0.05;
  EXPECT_LT(deviation / scale, kMostMeanDeviation) << "the result stays close to the measured spectrum";
}

// The traced driver gives raman_denoise's bits in both arrays and names the
// safeguard exactly where the heavily smoothed signal has no positive value.
TEST(RealSpectra, TraceNamesThePeakWeightSafeguard) {
  struct Case { const char *name; Vector spectrum; bool safeguard; };
  const Case cases[] = {
      {"basalt, baseline above the data", load_test_data("rock_basalt_ipgp_G2_phase3.txt"), true},
      {"diamond", load_test_data("mineral_diamond_R050206_532.txt"), false},
      {"synthetic", synthetic::make(5).noisy, false},
      {"NaN", Vector(kN, std::numeric_limits<double>::quiet_NaN()), false},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(c.spectrum.size(), static_cast<std::size_t>(kN)) << c.name;
    const Result plain = denoise(c.spectrum);
    Result traced{Vector(kN), c.spectrum};
    EXPECT_EQ(wsj::denoise_traced(traced.in.data(), traced.out.data()).peak_weight_safeguard,
              c.safeguard) << c.name;
    EXPECT_TRUE(same_bits(traced.out, plain.out)) << c.name;
    EXPECT_TRUE(same_bits(traced.in, plain.in)) << c.name;
  }
}

double mean_absolute_difference(const Vector &a, const Vector &b) {
  double total = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) total += std::fabs(a[i] - b[i]);
  return total / static_cast<double>(a.size());
}

TEST(SyntheticSpectra, NoiseFallsWhileBackgroundAndPeaksStay) {
  // What denoising must achieve: the mean distance from the clean spectrum
  // falls below this share of the noisy one's; a peak's maximum stays within
  // this many samples of its centre (found within the search radius) and
  // its height within this share of the true height.
  constexpr double kMostNoiseLeft = 0.6;
  constexpr int kMostPeakShift = 2;
  constexpr int kPeakSearchRadius = 6;
  constexpr double kHeightTolerance = 0.15;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const auto spectrum = synthetic::make(seed);
    const auto r = denoise(spectrum.noisy);
    ASSERT_TRUE(std::all_of(r.out.begin(), r.out.end(), [](double v) { return std::isfinite(v); }));

    const double before = mean_absolute_difference(spectrum.noisy, spectrum.clean);
    const double after = mean_absolute_difference(r.out, spectrum.clean);
    EXPECT_LT(after, kMostNoiseLeft * before) << "seed " << seed;

    for (const auto &peak : spectrum.peaks) {
      // The local maximum near the true centre, and its height above the
      // background.
      const int centre = static_cast<int>(std::lround(peak.center));
      int best = centre;
      for (int i = centre - kPeakSearchRadius; i <= centre + kPeakSearchRadius; ++i) {
        if (r.out[i] > r.out[best]) best = i;
      }
      EXPECT_LE(std::abs(best - centre), kMostPeakShift) << "seed " << seed << " peak at " << peak.center;
      const double height = r.out[best] - spectrum.background[best];
      const double true_height = spectrum.clean[centre] - spectrum.background[centre];
      EXPECT_NEAR(height, true_height, kHeightTolerance * true_height)
          << "seed " << seed << " peak at " << peak.center;
    }
  }
}

}  // namespace
