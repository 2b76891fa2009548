// Spikes of a scene: spectra judged against their neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "support.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/status.h"

namespace {

using despike_test::Band;
using despike_test::Gaussian;
using despike_test::Vector;
using Mask = std::vector<std::uint8_t>;

constexpr std::size_t kN = 1501;

struct Scene {
  int status;
  Vector out;
  Mask mask;
  std::vector<std::int64_t> spikes;
};

Scene despike_scene(const Vector &in, std::int64_t count, std::int64_t width, double band = 0.0) {
  Scene s{0, Vector(in.size(), -7.0), Mask(in.size(), 9), std::vector<std::int64_t>(count, -1)};
  s.status = raman_denoise_despike_scene(in.data(), count, kN, width, band, s.out.data(),
                                         s.mask.data(), s.spikes.data());
  return s;
}

bool same_bits(const double *a, const double *b, std::size_t n) {
  return std::equal(a, a + n, b, [](double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
  });
}

Mask spectrum_mask(const Scene &s, std::size_t k) {
  return Mask(s.mask.begin() + k * kN, s.mask.begin() + (k + 1) * kN);
}

// count spectra sharing narrow and wide bands, their intensity drifting by a
// few per cent from one to the next, each with its own noise.
Vector shared_bands(std::size_t count, std::uint64_t seed) {
  const std::vector<Band> bands = {{300.0, 2.0, 400.0, 0.0},  {500.2, 2.5, 150.0, 1.0},
                                   {700.5, 3.0, 2000.0, 0.5}, {900.0, 12.0, 600.0, 0.3},
                                   {905.0, 2.0, 300.0, 0.0},  {1200.0, 25.0, 100.0, 1.0}};
  Vector all;
  Gaussian noise(seed);
  for (std::size_t k = 0; k < count; ++k) {
    std::vector<Band> drifted = bands;
    for (Band &b : drifted) b.height *= 1.0 + 0.02 * std::sin(0.7 * static_cast<double>(k));
    const Vector x = despike_test::plus(despike_test::spectrum_with(drifted, kN), noise.vector(kN, 1.0));
    all.insert(all.end(), x.begin(), x.end());
  }
  return all;
}

// Narrow bands two samples wide that the neighbours share are kept at any
// intensity (up to 2000 noise standard deviations): nothing flagged in a
// sequence or in a map.
TEST(Scene, SharedNarrowBandsKept) {
  const Vector in = shared_bands(12, 3);
  for (std::int64_t width : {0, 4, 3}) {
    const Scene s = despike_scene(in, 12, width);
    ASSERT_EQ(s.status, RAMAN_DENOISE_OK) << width;
    EXPECT_TRUE(std::all_of(s.mask.begin(), s.mask.end(), [](std::uint8_t b) { return b == 0; }))
        << width;
    EXPECT_TRUE(same_bits(s.out.data(), in.data(), in.size())) << width;
  }
}

// A map of 8 x 8 spectra with the noise of a photon-counting detector
// (variance 100 + signal) on a background that slopes and bulges, and two
// bright bands (about 100 and 60 noise standard deviations at their tops)
// whose intensity varies across the map: nothing is flagged.  The noise at
// a band's top, three times that of the background, was taken from the
// spectrum's own few bright samples, by half as much at times, and where a
// neighbour then abstained the mean of the others was taken as less noisy
// than it is: a band top or two were flagged in some such maps (draws 8
// and 10 here).
TEST(Scene, BrightBandsWithShotNoiseKept) {
  constexpr std::size_t kSide = 8;
  for (std::uint64_t seed : {3u, 5u, 8u, 10u}) {
    Gaussian noise(seed);
    Vector map;
    for (std::size_t k = 0; k < kSide * kSide; ++k) {
      const double row = static_cast<double>(k / kSide);
      const double column = static_cast<double>(k % kSide);
      const double height = 11000.0 * (1.0 + 0.1 * std::sin(0.7 * row + 0.4 * column));
      for (std::size_t i = 0; i < kN; ++i) {
        const double t = static_cast<double>(i);
        const double bulge = (t - 300.0) / 250.0;
        const double clean = 1000.0 + 0.6 * t + 600.0 * std::exp(-bulge * bulge) +
                             height * despike_test::band(t, 650.7, 18.9, 0.0) +
                             0.4 * height * despike_test::band(t, 1200.2, 9.0, 0.0);
        map.push_back(clean + std::sqrt(100.0 + clean) * noise.next());
      }
    }
    const Scene s = despike_scene(map, kSide * kSide, kSide);
    ASSERT_EQ(s.status, RAMAN_DENOISE_OK);
    EXPECT_EQ(std::count(s.mask.begin(), s.mask.end(), 1), 0) << "seed " << seed;
  }
}

// A raster map of 12 x 9 spectra of 240 samples whose bands, one of them
// 1.2 samples wide (a spectrum sampled coarsely), are twice as strong in
// the map's middle as at its corners: nothing is flagged.  The neighbours
// of a corner spectrum all carry the narrow band stronger than it does;
// since the band lies inside a gap of three samples, its intensity cannot be
// scaled from the gap's surroundings, so each neighbour showed a deficit
// there, abstained as if it held a spike, and the spectrum alone, which
// cannot tell such a band from a spike, cut it by two thirds.
TEST(Scene, NarrowBandFadingTowardsTheCornersKept) {
  constexpr std::size_t kWidth = 12;
  constexpr std::size_t kRows = 9;
  constexpr std::size_t kSamples = 240;
  Gaussian noise(5);
  Vector map;
  for (std::size_t k = 0; k < kWidth * kRows; ++k) {
    const double dx = (static_cast<double>(k % kWidth) - kWidth / 2.0) / kWidth;
    const double dy = (static_cast<double>(k / kWidth) - kRows / 2.0) / kRows;
    const double gain = 0.5 + std::exp(-8.0 * (dx * dx + dy * dy));
    for (std::size_t i = 0; i < kSamples; ++i) {
      const double t = static_cast<double>(i);
      const double clean = 300.0 + gain * (800.0 + 28000.0 * despike_test::band(t, 180.0, 1.2, 0.0) +
                                           3000.0 * despike_test::band(t, 72.0, 1.5, 0.0) +
                                           1500.0 * despike_test::band(t, 120.0, 6.0, 0.5));
      map.push_back(clean + 11.5 * noise.next());
    }
  }
  std::vector<double> out(map.size());
  Mask mask(map.size());
  ASSERT_EQ(raman_denoise_despike_scene(map.data(), kWidth * kRows, kSamples, kWidth, 0.0, out.data(),
                                        mask.data(), nullptr),
            RAMAN_DENOISE_OK);
  EXPECT_EQ(std::count(mask.begin(), mask.end(), 1), 0);
}

// What a spectrum alone cannot tell from a narrow band, its neighbours can:
// a three-sample spike shaped like a band two samples wide, and a spike on
// the top of a shared narrow band, are found and replaced from the
// neighbours (within 5 noise standard deviations of the clean spectrum,
// where one spectrum alone leaves the band top cut or the spike in place).
TEST(Scene, SpikesTheNeighboursLack) {
  const std::size_t count = 8;
  Vector in = shared_bands(count, 4);
  const Vector before = in;
  const double band_like[3] = {0.5, 1.0, 0.5};
  for (int j = 0; j < 3; ++j) in[3 * kN + 1000 + j] += 40.0 * band_like[j];  // spectrum 3
  in[5 * kN + 700] += 60.0;                                                 // spectrum 5, band top
  in[5 * kN + 701] += 50.0;

  const Scene s = despike_scene(in, count, 0);
  ASSERT_EQ(s.status, RAMAN_DENOISE_OK);
  EXPECT_EQ(spectrum_mask(s, 3), despike_test::mask_of(kN, 1000, 3));
  EXPECT_EQ(spectrum_mask(s, 5), despike_test::mask_of(kN, 700, 2));
  for (std::size_t k = 0; k < count; ++k) {
    EXPECT_EQ(s.spikes[k], (k == 3 || k == 5) ? 1 : 0) << k;
  }
  for (std::size_t i : {3 * kN + 1000, 3 * kN + 1001, 3 * kN + 1002, 5 * kN + 700, 5 * kN + 701}) {
    EXPECT_NEAR(s.out[i], before[i], 5.0) << i;
  }

  // The same spectra alone: the band-like spike stays.
  Mask alone(kN);
  Vector out(kN);
  ASSERT_EQ(raman_denoise_despike(in.data() + 3 * kN, kN, 0.0, out.data(), alone.data(), nullptr),
            RAMAN_DENOISE_OK);
  EXPECT_EQ(despike_test::runs(alone), 0);
}

// Spikes that both nearest neighbours carry at the same place: the spectra
// two away stand in for them, so all three are found in a sequence, though
// each is shaped like a band two samples wide (which one spectrum alone
// keeps) and the nearest neighbours, each with a spike there, abstain.
TEST(Scene, SpikesTheNearestNeighboursShare) {
  const std::size_t count = 9;
  Vector in = shared_bands(count, 8);
  const Vector before = in;
  const double band_like[3] = {0.5, 1.0, 0.5};
  for (std::size_t k : {3u, 4u, 5u}) {
    for (int j = 0; j < 3; ++j) in[k * kN + 1000 + j] += (30.0 + 5.0 * static_cast<double>(k)) * band_like[j];
  }
  const Scene s = despike_scene(in, count, 0);
  ASSERT_EQ(s.status, RAMAN_DENOISE_OK);
  for (std::size_t k = 0; k < count; ++k) {
    const bool spiked = k >= 3 && k <= 5;
    EXPECT_EQ(spectrum_mask(s, k), spiked ? despike_test::mask_of(kN, 1000, 3) : Mask(kN, 0)) << k;
    for (std::size_t i = 1000; spiked && i < 1003; ++i) EXPECT_NEAR(s.out[k * kN + i], before[k * kN + i], 5.0) << k;
  }
}

// In a map every spectrum is judged against the ones above, below, left
// and right: a band that appears in part of the map only (wider than a
// spike) is kept along the boundary, where some neighbours lack it, and a
// spike on its top there is still found; the last row may be short.
TEST(Scene, MapWithPhaseBoundary) {
  const std::size_t width = 4;
  const std::size_t count = 14;  // rows of 4, 4, 4 and 2
  Vector in;
  Gaussian noise(6);
  for (std::size_t k = 0; k < count; ++k) {
    std::vector<Band> bands = {{400.0, 3.0, 500.0, 0.0}, {800.0, 10.0, 300.0, 0.5}};
    if (k % width >= 2) bands.push_back({1100.0, 6.0, 800.0, 0.2});  // right half only
    const Vector x = despike_test::plus(despike_test::spectrum_with(bands, kN), noise.vector(kN, 1.0));
    in.insert(in.end(), x.begin(), x.end());
  }
  in[6 * kN + 1100] += 70.0;  // on the top of the phase band, beside the boundary
  in[13 * kN + 250] += 50.0;  // in the short last row
  const Scene s = despike_scene(in, count, width);
  ASSERT_EQ(s.status, RAMAN_DENOISE_OK);
  for (std::size_t k = 0; k < count; ++k) {
    Mask expected(kN, 0);
    if (k == 6) expected = despike_test::mask_of(kN, 1100, 1);
    if (k == 13) expected = despike_test::mask_of(kN, 250, 1);
    EXPECT_EQ(spectrum_mask(s, k), expected) << k;
  }
  EXPECT_EQ(s.spikes[13], 1);
}

// A map whose rows are at least count wide is one row: every spectrum has
// the neighbours left and right, as in a sequence, so the same bits, up to
// the largest width (where k + width passes the largest int64_t).
TEST(Scene, MapOfOneRowIsASequence) {
  const std::int64_t count = 5;
  Vector in = shared_bands(count, 11);
  in[1 * kN + 400] += 80.0;
  in[3 * kN + 1200] += 60.0;
  const Scene sequence = despike_scene(in, count, 0);
  ASSERT_EQ(sequence.status, RAMAN_DENOISE_OK);
  ASSERT_EQ(sequence.spikes[1] + sequence.spikes[3], 2) << "the fixture: spikes found";
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  for (const std::int64_t width : {count, count + 1, kLargest / 2 + 1, kLargest - 1, kLargest}) {
    const Scene s = despike_scene(in, count, width);
    ASSERT_EQ(s.status, RAMAN_DENOISE_OK) << width;
    EXPECT_TRUE(same_bits(s.out.data(), sequence.out.data(), in.size())) << width;
    EXPECT_EQ(s.mask, sequence.mask) << width;
    EXPECT_EQ(s.spikes, sequence.spikes) << width;
  }
}

// A scene of one spectrum has no neighbours: the same bits as despiking the
// spectrum alone.
TEST(Scene, LoneSpectrumIsDespikedAlone) {
  Vector in = shared_bands(1, 8);
  in[600] += 90.0;
  in[1300] += 45.0;
  in[1301] += 60.0;
  const Scene s = despike_scene(in, 1, 0);
  Vector out(kN);
  Mask mask(kN);
  std::int64_t spikes = 0;
  ASSERT_EQ(raman_denoise_despike(in.data(), kN, 0.0, out.data(), mask.data(), &spikes),
            RAMAN_DENOISE_OK);
  ASSERT_EQ(s.status, RAMAN_DENOISE_OK);
  EXPECT_TRUE(same_bits(s.out.data(), out.data(), kN));
  EXPECT_EQ(s.mask, mask);
  EXPECT_EQ(s.spikes[0], spikes);
  EXPECT_EQ(spikes, 2);
}

// Counts agree with the flags; out differs from in only where flagged; out
// may be in (same bits); mask and counts may be omitted.
TEST(Scene, OutputContract) {
  const std::size_t count = 6;
  Vector in = shared_bands(count, 9);
  reference::Random random(9);
  for (std::size_t k = 0; k < count; ++k) {
    for (int s = 0; s < 4; ++s) {
      const std::size_t at = k * kN + 60 + static_cast<std::size_t>(random.uniform(0.0, 1380.0));
      in[at] += random.uniform(20.0, 150.0);
    }
  }
  const Scene s = despike_scene(in, count, 3);
  ASSERT_EQ(s.status, RAMAN_DENOISE_OK);
  for (std::size_t k = 0; k < count; ++k) {
    const Mask m = spectrum_mask(s, k);
    EXPECT_EQ(s.spikes[k], despike_test::runs(m)) << k;
    EXPECT_GT(s.spikes[k], 0) << k;
  }
  for (std::size_t i = 0; i < in.size(); ++i) {
    ASSERT_TRUE(s.mask[i] == 0 || s.mask[i] == 1);
    if (s.mask[i] == 0) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(s.out[i]), std::bit_cast<std::uint64_t>(in[i])) << i;
    }
  }
  Vector inout = in;
  ASSERT_EQ(raman_denoise_despike_scene(inout.data(), count, kN, 3, 0.0, inout.data(), nullptr,
                                        nullptr),
            RAMAN_DENOISE_OK);
  EXPECT_TRUE(same_bits(inout.data(), s.out.data(), in.size()));
}

// Each bad argument gives its status and writes nothing; no spectra is a
// success that writes nothing.
TEST(Scene, ErrorStatuses) {
  const Vector in(3 * kN, 1.0);
  struct Case {
    const char *name;
    const double *in;
    std::int64_t count, n, width;
    double band;
    bool out_null;
    int status;
  };
  const Case cases[] = {
      {"null input", nullptr, 3, 1501, 0, 0.0, false, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output", in.data(), 3, 1501, 0, 0.0, true, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"negative count", in.data(), -1, 1501, 0, 0.0, false, RAMAN_DENOISE_ERROR_BAD_COUNT},
      {"negative map width", in.data(), 3, 1501, -2, 0.0, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"eight samples", in.data(), 3, 8, 0, 0.0, false, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"band below two", in.data(), 3, 1501, 0, 1.0, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"too many values", in.data(), std::numeric_limits<std::int64_t>::max() / 1000, 1501, 0, 0.0,
       false, RAMAN_DENOISE_ERROR_TOO_LONG},
      {"the largest count", in.data(), std::numeric_limits<std::int64_t>::max(), 1501, 0, 0.0, false,
       RAMAN_DENOISE_ERROR_TOO_LONG},
      // 16 bytes per value times this count is 2^66 + 16, a multiple of 2^64 away from 16.
      {"a count whose bytes per sample wrap", in.data(), (std::int64_t{1} << 62) + 1, 1501, 0, 0.0,
       false, RAMAN_DENOISE_ERROR_TOO_LONG},
      {"the largest length", in.data(), 3, std::numeric_limits<std::int64_t>::max(), 0, 0.0, false,
       RAMAN_DENOISE_ERROR_TOO_LONG},
      {"no spectra", in.data(), 0, 1501, 0, 0.0, false, RAMAN_DENOISE_OK},
  };
  for (const Case &c : cases) {
    Vector out(3 * kN, -7.0);
    Mask mask(3 * kN, 9);
    std::vector<std::int64_t> spikes(3, -1);
    EXPECT_EQ(raman_denoise_despike_scene(c.in, c.count, c.n, c.width, c.band,
                                          c.out_null ? nullptr : out.data(), mask.data(),
                                          spikes.data()),
              c.status)
        << c.name;
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == -7.0; })) << c.name;
    EXPECT_TRUE(std::all_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b == 9; })) << c.name;
    EXPECT_TRUE(std::all_of(spikes.begin(), spikes.end(), [](std::int64_t v) { return v == -1; }))
        << c.name;
  }
}

}  // namespace
