// raman_denoise_any_length_edges: the exact rule is raman_denoise_any_length
// bit for bit; the mirrored rule keeps the properties of the any-length
// calls, takes one pipeline window up to 1501 samples, and does not curl the
// ends of a spectrum on a sloping background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "anylength/spectrum_denoiser.h"
#include "axes.h"
#include "reference.h"
#include "same_bits.h"
#include "spectrum_of_length.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/pipeline.h"

namespace {

using Vector = std::vector<double>;
constexpr int64_t kSamples = 1501;

Vector reversed(const Vector &v) { return Vector(v.rbegin(), v.rend()); }

Vector denoise(const Vector &in, int edges, const Vector *axis = nullptr) {
  Vector out(in.size());
  const int status = raman_denoise_any_length_edges(in.data(), axis ? axis->data() : nullptr,
                                                    static_cast<int64_t>(in.size()), edges,
                                                    out.data());
  EXPECT_EQ(status, RAMAN_DENOISE_OK) << raman_denoise_status_text(status);
  return out;
}

Vector mirrored(const Vector &in, const Vector *axis = nullptr) {
  return denoise(in, RAMAN_DENOISE_EDGES_MIRRORED, axis);
}

using axes::equally_spaced;
using axes::uneven;

TEST(Edges, ExactRuleIsRamanDenoiseAnyLength) {
  for (int64_t n : {64, 1450, 1501, 2600}) {
    const Vector in = testing_spectra::of_length(n, 20 + n);
    const Vector axis = uneven(n);
    for (const Vector *a : {static_cast<const Vector *>(nullptr), &axis}) {
      Vector expected(n);
      ASSERT_EQ(raman_denoise_any_length(in.data(), a ? a->data() : nullptr, n, expected.data()),
                RAMAN_DENOISE_OK);
      EXPECT_TRUE(same_bits(denoise(in, RAMAN_DENOISE_EDGES_EXACT, a), expected))
          << n << (a ? " on an uneven axis" : "");
    }
  }
}

TEST(Edges, MirroredRuleTakesOneWindowUpTo1501Samples) {
  for (int64_t n = 64; n <= 1501; n += 1) {
    const wsj::SpectrumPlan plan = wsj::plan_spectrum(nullptr, n, wsj::EdgeRule::kMirrored);
    ASSERT_EQ(plan.extended_length(), kSamples) << n;
    ASSERT_GE(std::min(plan.margins.before, plan.margins.after), 10) << n;
  }
  const Vector axis = uneven(1501);
  const wsj::SpectrumPlan plan = wsj::plan_spectrum(axis.data(), 1501, wsj::EdgeRule::kMirrored);
  EXPECT_EQ(plan.extended_length(), kSamples) << "1501 samples on an uneven axis";
}

TEST(Edges, MirroredRuleKeepsTheAxisProperties) {
  struct Case {
    const char *name;
    int64_t n;
    bool even;
  };
  const Case cases[] = {{"shortest", 64, true},          {"refined", 300, false},
                        {"native, wide margins", 1401, true}, {"native, narrow margins", 1470, false},
                        {"1501 resampled onto 1481", 1501, true}, {"1501 uneven", 1501, false},
                        {"two windows", 2000, true},      {"three windows", 3002, false}};
  for (const auto &c : cases) {
    const Vector in = testing_spectra::of_length(c.n, 30 + c.n);
    const Vector axis = c.even ? equally_spaced(c.n, 200.0, 2.5) : uneven(c.n);
    const Vector ascending = mirrored(in, &axis);
    const Vector falling_axis = reversed(axis);
    EXPECT_TRUE(same_bits(mirrored(reversed(in), &falling_axis), reversed(ascending)))
        << c.name << ": descending axis";
    if (c.even) {
      EXPECT_TRUE(same_bits(mirrored(in), ascending)) << c.name << ": no axis";
    } else {
      Vector scaled = axis;
      for (double &x : scaled) x *= 0x1p-20;
      EXPECT_TRUE(same_bits(mirrored(in, &scaled), ascending)) << c.name << ": axis in other units";
    }
  }
}

TEST(Edges, MirroredRuleKeepsConstantsAndStraightLines) {
  // The levelled window of a straight line is its middle level plus the
  // rounding of the chord; raman_denoise scales by the sum of its inputs,
  // good to (1501 - 1) eps of its size, twice over: the tolerance of the
  // exact rule's test.
  const double tolerance_ulps = 2.0 * kSamples;
  for (int64_t n : {64, 100, 1000, 1401, 1470, 1481, 1482, 1500, 1501, 1502, 2600, 5000}) {
    const Vector constant(n, 123.25);
    EXPECT_TRUE(same_bits(mirrored(constant), constant)) << n;
    Vector rising(n), falling(n);
    for (int64_t i = 0; i < n; ++i) {
      rising[i] = 10.0 + 0.5 * static_cast<double>(i);
      falling[i] = 10.0 + 0.5 * static_cast<double>(n - 1 - i);
    }
    const double tolerance = tolerance_ulps * DBL_EPSILON * rising.back();
    const Vector up = mirrored(rising);
    const Vector down = mirrored(falling);
    for (int64_t i = 0; i < n; ++i) {
      ASSERT_NEAR(up[i], rising[i], tolerance) << n << ", rising, sample " << i;
      ASSERT_NEAR(down[i], falling[i], tolerance) << n << ", falling, sample " << i;
    }
  }
}

// Zeros have no scale: raman_denoise divides by the sum of its inputs, and
// both rules hand it zeros (the mirrored rule's levelled window of zeros is
// zeros), so the result is NaN throughout with status OK, as the header says.
TEST(Edges, ZerosGiveNaNUnderBothRules) {
  for (int edges : {RAMAN_DENOISE_EDGES_EXACT, RAMAN_DENOISE_EDGES_MIRRORED}) {
    for (int64_t n : {64, 1501, 2600}) {
      const Vector out = denoise(Vector(n, 0.0), edges);
      EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return std::isnan(v); }))
          << "edges " << edges << ", " << n << " samples";
    }
  }
}

// Noisy spectra of 1501 samples on a steep, curved background (the
// fluorescence of a real measurement), with their noise-free truth.
struct Noisy {
  Vector truth, noisy;
};

Noisy sloping_spectrum(std::uint64_t seed) {
  reference::Random random(seed);
  Noisy s{Vector(kSamples), Vector(kSamples)};
  for (int64_t i = 0; i < kSamples; ++i) {
    const double t = static_cast<double>(i) / (kSamples - 1);
    double value = 300.0 + 500.0 * t + 400.0 * std::exp(-t / 0.3);
    for (double centre : {300.0, 720.0, 1100.0}) {
      const double u = (static_cast<double>(i) - centre) / 6.0;
      value += 600.0 / (1.0 + u * u);
    }
    s.truth[i] = value;
    // Three uniforms: nearly Gaussian, standard deviation 15.
    s.noisy[i] = value + 15.0 * (random.uniform() + random.uniform() + random.uniform());
  }
  return s;
}

double rms_error(const Vector &estimate, const Vector &truth, int64_t first, int64_t last) {
  double sum = 0.0;
  for (int64_t i = first; i < last; ++i) sum += (estimate[i] - truth[i]) * (estimate[i] - truth[i]);
  return std::sqrt(sum / static_cast<double>(last - first));
}

TEST(Edges, MirroredRuleDoesNotCurlTheEndsOf1501Samples) {
  // raman_denoise smooths the first samples together with the last, which a
  // sloping background sets far apart: its first and last 20 samples come
  // out three times as far from the truth as the middle (about as far as the
  // noisy input).  Mirrored margins take that away and leave the middle as
  // it was; what stays at the ends (up to 1.25 times the middle here, where
  // the noise does not shrink with the signal) is the noise of one side
  // only, which a mirror image repeats rather than averages.
  double exact_ends = 0.0, exact_middle = 0.0, mirrored_ends = 0.0, mirrored_middle = 0.0;
  const int seeds = 8;
  for (int seed = 1; seed <= seeds; ++seed) {
    const Noisy s = sloping_spectrum(seed);
    const Vector exact = denoise(s.noisy, RAMAN_DENOISE_EDGES_EXACT);
    const Vector margins = mirrored(s.noisy);
    auto ends = [&](const Vector &v) {
      return std::max(rms_error(v, s.truth, 0, 20), rms_error(v, s.truth, kSamples - 20, kSamples));
    };
    exact_ends += ends(exact) / seeds;
    exact_middle += rms_error(exact, s.truth, 20, kSamples - 20) / seeds;
    mirrored_ends += ends(margins) / seeds;
    mirrored_middle += rms_error(margins, s.truth, 20, kSamples - 20) / seeds;
  }
  EXPECT_GT(exact_ends, 2.5 * exact_middle) << "the fault the rule removes";
  EXPECT_LT(mirrored_ends, 0.4 * exact_ends);
  EXPECT_LT(mirrored_ends, 1.4 * mirrored_middle);
  EXPECT_LT(mirrored_middle, 1.02 * exact_middle);
}

TEST(Edges, MirroredRuleOnNonFiniteSamplesAndInPlace) {
  for (int64_t n : {64, 1501, 2000}) {
    Vector in = testing_spectra::of_length(n, 40 + n);
    const Vector expected = mirrored(in);
    Vector in_place = in;
    ASSERT_EQ(raman_denoise_any_length_edges(in_place.data(), nullptr, n,
                                             RAMAN_DENOISE_EDGES_MIRRORED, in_place.data()),
              RAMAN_DENOISE_OK);
    EXPECT_TRUE(same_bits(in_place, expected)) << n << ": out is in";
    in[n / 2] = std::numeric_limits<double>::quiet_NaN();
    const Vector out = mirrored(in);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return std::isnan(v); })) << n;
  }
}

TEST(Edges, ErrorsInTheirOrderWriteNothing) {
  const int64_t n = 64;
  const Vector in = testing_spectra::of_length(n, 50);
  Vector repeated = equally_spaced(n, 100.0, 1.0);
  repeated[10] = repeated[9];
  struct Case {
    const char *name;
    const double *in;
    int64_t n;
    const double *axis;
    int edges;
    int status;
  };
  const Case cases[] = {
      {"null input before a bad rule", nullptr, n, nullptr, 7, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"too short before a bad rule", in.data(), n - 1, nullptr, 7, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"bad axis before a bad rule", in.data(), n, repeated.data(), -1,
       RAMAN_DENOISE_ERROR_AXIS_REPEATED},
      {"rule not a raman_denoise_edges", in.data(), n, nullptr, 2, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"negative rule", in.data(), n, nullptr, -1, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
  };
  for (const auto &c : cases) {
    Vector out(n, -7.0);
    EXPECT_EQ(raman_denoise_any_length_edges(c.in, c.axis, c.n, c.edges, out.data()), c.status)
        << c.name;
    EXPECT_TRUE(same_bits(out, Vector(n, -7.0))) << c.name;
  }
}

}  // namespace
