// The narrowest band estimated from the data (narrowest_band 0): what it
// finds, that it keeps the bands present and that an explicit value wins.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "same_bits.h"
#include "support.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/status.h"

namespace {

using despike_test::Band;
using despike_test::Gaussian;
using despike_test::Vector;
using Mask = std::vector<std::uint8_t>;

constexpr std::size_t kN = 1501;

struct Estimate {
  int status;
  double band;
  double width;
  std::int64_t at;
};

Estimate estimate(const Vector &in) {
  Estimate e{0, -1.0, -1.0, -2};
  e.status = raman_denoise_despike_narrowest_band(in.data(), 1, static_cast<std::int64_t>(in.size()), &e.band,
                                                  &e.width, &e.at);
  return e;
}

struct Despiked {
  Vector out;
  Mask mask;
};

Despiked despike(const Vector &in, double band) {
  Despiked d{Vector(in.size()), Mask(in.size())};
  EXPECT_EQ(raman_denoise_despike(in.data(), static_cast<std::int64_t>(in.size()), band, d.out.data(),
                                  d.mask.data(), nullptr),
            RAMAN_DENOISE_OK);
  return d;
}

// Bands `fwhm` wide, Gaussian to Lorentzian, 30 to 3000 noise sd high, at
// whole and half samples, with wider bands beside them.
Vector spectrum_of(double fwhm, std::uint64_t seed) {
  std::vector<Band> bands;
  double centre = 60.0;
  for (double height : {30.0, 300.0, 3000.0}) {
    for (double eta : {0.0, 0.5, 1.0}) {
      bands.push_back({centre + (eta == 0.5 ? 0.5 : 0.0), fwhm, height, eta});
      bands.push_back({centre + 40.0, 12.0, height, eta});
      centre += 150.0;
    }
  }
  return despike_test::plus(despike_test::spectrum_with(bands, kN), Gaussian(seed).vector(kN, 1.0));
}

// The band kept follows the narrowest band present (90 % of it, rounded
// down to 1.5, 2, 2.5, 3), names it, and despiking with 0 leaves every band
// bit for bit.  Bands of 2.5 samples (a CO2 Fermi diad) keep 2, not 3.
TEST(NarrowestBand, FollowsTheNarrowestBandPresent) {
  struct Case {
    double fwhm;
    double kept;
  };
  for (const Case c : {Case{1.8, 1.5}, Case{2.5, 2.0}, Case{3.0, 2.5}, Case{5.0, 3.0}}) {
    for (std::uint64_t seed : {1u, 2u}) {
      const Vector in = spectrum_of(c.fwhm, seed);
      const Estimate e = estimate(in);
      ASSERT_EQ(e.status, RAMAN_DENOISE_OK);
      EXPECT_EQ(e.band, c.kept) << "fwhm " << c.fwhm << ", seed " << seed;
      EXPECT_NEAR(e.width, c.fwhm, 0.15 * c.fwhm + 0.1) << "fwhm " << c.fwhm << ", seed " << seed;
      ASSERT_GE(e.at, 0);
      EXPECT_LT(std::abs(static_cast<double>(e.at % 150) - 60.0), 2.0) << e.at;
      const Despiked d = despike(in, 0.0);
      EXPECT_TRUE(same_bits(d.out, in)) << "fwhm " << c.fwhm << ", seed " << seed;
    }
  }
}

// Spikes are no bands: wide bands with spikes of one to three samples keep
// the estimate of the bands alone, and the spikes are found; without any
// band the default is kept.
TEST(NarrowestBand, SpikesDoNotLowerIt) {
  Vector in = spectrum_of(5.0, 3);
  const double band_alone = estimate(in).band;
  const std::vector<std::pair<std::size_t, std::vector<double>>> spikes = {
      {30, {80.0}}, {350, {60.0, 45.0}}, {500, {30.0, 60.0, 30.0}}, {1400, {200.0, 120.0}}};
  for (const auto &[at, shape] : spikes) {
    for (std::size_t j = 0; j < shape.size(); ++j) in[at + j] += shape[j];
  }
  EXPECT_EQ(estimate(in).band, band_alone);
  const Despiked d = despike(in, 0.0);
  for (const auto &[at, shape] : spikes) {
    for (std::size_t j = 0; j < shape.size(); ++j) EXPECT_EQ(d.mask[at + j], 1) << at + j;
  }
  const Vector noise = despike_test::plus(Vector(kN, 100.0), Gaussian(4).vector(kN, 1.0));
  const Estimate none = estimate(noise);
  EXPECT_EQ(none.band, RAMAN_DENOISE_DESPIKE_DEFAULT_BAND);
  EXPECT_EQ(none.at, -1);
  EXPECT_EQ(none.width, 0.0);
}

// One band narrower than 2.2 samples among wider ones counts when its
// flanks or tails reach past any three samples, as no spike's do: the
// estimate follows it and despiking with 0 keeps it bit for bit.  (A
// three-sample spike shaped like such a band is the case above: it is
// passed over.)
TEST(NarrowestBand, OneNarrowBandShapedBeyondASpikeCounts) {
  struct Case {
    const char *name;
    double centre;
    double fwhm;
    double height;
    double eta;
  };
  for (const Case c : {Case{"Gaussian between samples", 700.5, 1.9, 100.0, 0.0},
                       Case{"Gaussian off the sample", 700.3, 1.85, 60.0, 0.0},
                       Case{"Lorentzian on the sample", 700.0, 2.0, 80.0, 1.0},
                       Case{"mixed", 700.2, 1.95, 50.0, 0.4}}) {
    for (std::uint64_t seed : {11u, 12u}) {
      std::vector<Band> bands;
      for (double centre : {200.0, 450.0, 950.0, 1250.0}) bands.push_back({centre, 5.0, 300.0, 0.5});
      bands.push_back({c.centre, c.fwhm, c.height, c.eta});
      const Vector clean = despike_test::spectrum_with(bands, kN);
      const Vector in = despike_test::plus(clean, Gaussian(seed).vector(kN, 1.0));
      const Estimate e = estimate(in);
      EXPECT_EQ(e.band, 1.5) << c.name << ", seed " << seed;
      EXPECT_LE(std::abs(static_cast<double>(e.at) - c.centre), 1.0) << c.name << ", seed " << seed;
      EXPECT_TRUE(same_bits(despike(in, 0.0).out, in)) << c.name << ", seed " << seed;
    }
  }
}

// 0 gives exactly what the estimated value given explicitly gives; another
// explicit value wins over the estimate: of low one-sample spikes (10 to 16
// sd) between the bands, the estimate (bands 5 wide) finds more than 2
// does.  In a scene each spectrum keeps its own estimate.
TEST(NarrowestBand, ExplicitValueWinsAndEachSpectrumHasItsOwn) {
  Vector in = spectrum_of(5.0, 5);
  for (std::size_t k = 0; k < 9; ++k) {
    in[135 + 150 * k] += 10.0 + 0.75 * static_cast<double>(k);
  }
  const Estimate e = estimate(in);
  ASSERT_EQ(e.band, 3.0);
  const Despiked estimated = despike(in, 0.0);
  const Despiked given = despike(in, e.band);
  EXPECT_TRUE(same_bits(estimated.out, given.out));
  EXPECT_EQ(estimated.mask, given.mask);
  EXPECT_GT(despike_test::runs(estimated.mask), despike_test::runs(despike(in, 2.0).mask));

  // A scene: two acquisitions of a sample with bands 5 wide, two of one
  // with lines 1.8 wide; each spectrum keeps its own estimate, named by
  // sample, and the lines are kept bit for bit.
  Vector scene = spectrum_of(5.0, 6);
  for (const Vector &more : {spectrum_of(5.0, 7), spectrum_of(1.8, 8), spectrum_of(1.8, 9)}) {
    scene.insert(scene.end(), more.begin(), more.end());
  }
  double bands[4];
  std::int64_t at[4];
  ASSERT_EQ(raman_denoise_despike_narrowest_band(scene.data(), 4, kN, bands, nullptr, at), RAMAN_DENOISE_OK);
  EXPECT_EQ(bands[0], 3.0);
  EXPECT_EQ(bands[1], 3.0);
  EXPECT_EQ(bands[2], 1.5);
  EXPECT_EQ(bands[3], 1.5);
  for (std::int64_t a : at) EXPECT_LT(a, static_cast<std::int64_t>(kN));
  Vector out(scene.size());
  ASSERT_EQ(raman_denoise_despike_scene(scene.data() + 2 * kN, 2, kN, 0, 0.0, out.data(), nullptr, nullptr),
            RAMAN_DENOISE_OK);
  EXPECT_TRUE(same_bits(Vector(out.begin(), out.begin() + 2 * kN), Vector(scene.begin() + 2 * kN, scene.end())));
}

TEST(NarrowestBand, ErrorStatuses) {
  const Vector in(kN, 1.0);
  double band = -1.0;
  EXPECT_EQ(raman_denoise_despike_narrowest_band(nullptr, 1, kN, &band, nullptr, nullptr),
            RAMAN_DENOISE_ERROR_NULL_POINTER);
  EXPECT_EQ(raman_denoise_despike_narrowest_band(in.data(), 1, kN, nullptr, nullptr, nullptr),
            RAMAN_DENOISE_ERROR_NULL_POINTER);
  EXPECT_EQ(raman_denoise_despike_narrowest_band(in.data(), 0, kN, &band, nullptr, nullptr),
            RAMAN_DENOISE_ERROR_BAD_COUNT);
  EXPECT_EQ(raman_denoise_despike_narrowest_band(in.data(), 1, 8, &band, nullptr, nullptr),
            RAMAN_DENOISE_ERROR_TOO_SHORT);
  EXPECT_EQ(raman_denoise_despike_narrowest_band(in.data(), INT64_MAX / 8, kN, &band, nullptr, nullptr),
            RAMAN_DENOISE_ERROR_TOO_LONG);
  EXPECT_EQ(band, -1.0);
  EXPECT_EQ(raman_denoise_despike_narrowest_band(in.data(), 1, kN, &band, nullptr, nullptr), RAMAN_DENOISE_OK);
  EXPECT_EQ(band, RAMAN_DENOISE_DESPIKE_DEFAULT_BAND);
}

}  // namespace
