// Spikes of one spectrum: known cases, band safety, edge inputs, argument
// errors, and the contract of the outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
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
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Result {
  int status;
  Vector out;
  Mask mask;
  std::int64_t spikes;
};

Result despike(const Vector &in, double narrowest_band = 0.0) {
  Result r{0, Vector(in.size(), -7.0), Mask(in.size(), 9), -1};
  r.status = raman_denoise_despike(in.data(), static_cast<std::int64_t>(in.size()), narrowest_band,
                                   r.out.data(), r.mask.data(), &r.spikes);
  return r;
}

bool same_bits(const Vector &a, const Vector &b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) {
           return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
         });
}

// ---- Known spikes ------------------------------------------------------------

// A spike of the given samples (relative heights, times `height` noise
// standard deviations) at `start` on a clean spectrum with unit noise.
struct SpikeCase {
  const char *name;
  std::vector<Band> bands;
  std::size_t start;
  std::vector<double> shape;
  double height;
  double tolerance;  // of the replaced samples from the clean spectrum
};

class KnownSpikes : public ::testing::TestWithParam<SpikeCase> {};

// Flags exactly the spike's samples, counts one spike, leaves every other
// sample's bits alone and puts the flagged ones back near the clean
// spectrum: within 5 noise standard deviations (the prediction from four
// noisy samples each side) on a flat background, and within 3 % of the band
// on a band (where a cubic through the surroundings also misses some of the
// band's curvature).
TEST_P(KnownSpikes, FoundAndReplaced) {
  const SpikeCase &c = GetParam();
  const Vector clean = despike_test::spectrum_with(c.bands, kN);
  Vector noisy = despike_test::plus(clean, Gaussian(17).vector(kN, 1.0));
  Vector in = noisy;
  for (std::size_t j = 0; j < c.shape.size(); ++j) in[c.start + j] += c.height * c.shape[j];

  const Result r = despike(in);
  ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
  EXPECT_EQ(r.mask, despike_test::mask_of(kN, c.start, c.shape.size()));
  EXPECT_EQ(r.spikes, 1);
  for (std::size_t i = 0; i < kN; ++i) {
    if (r.mask[i] == 0) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(r.out[i]), std::bit_cast<std::uint64_t>(in[i])) << i;
    } else {
      EXPECT_NEAR(r.out[i], clean[i], c.tolerance) << i;
    }
  }
}

const std::vector<Band> kFlat = {};
const std::vector<Band> kWideBand = {{750.0, 14.0, 400.0, 0.5}};
const std::vector<Band> kNarrowBand = {{750.0, 5.0, 300.0, 0.5}};

INSTANTIATE_TEST_SUITE_P(
    Cases, KnownSpikes,
    ::testing::Values(SpikeCase{"Single", kFlat, 400, {1.0}, 30.0, 5.0},
                      SpikeCase{"Double", kFlat, 400, {1.0, 0.8}, 40.0, 5.0},
                      SpikeCase{"Triple", kFlat, 400, {0.9, 1.0, 0.95}, 60.0, 5.0},
                      SpikeCase{"SingleOnBandFlank", kWideBand, 741, {1.0}, 40.0, 12.0},
                      SpikeCase{"DoubleOnBandFlank", kWideBand, 760, {0.9, 1.0}, 60.0, 12.0},
                      SpikeCase{"SingleOnBandTop", kWideBand, 750, {1.0}, 40.0, 12.0},
                      SpikeCase{"DoubleOnBandTop", kWideBand, 750, {1.0, 0.7}, 150.0, 12.0},
                      // Low spikes that no band of width 2 or more resembles:
                      // the best such band misses them by 40 or more noise
                      // variances.
                      SpikeCase{"SingleTwelveSigma", kFlat, 400, {1.0}, 12.0, 5.0},
                      SpikeCase{"DoubleTwentySigma", kFlat, 400, {1.0, 0.9}, 20.0, 5.0},
                      SpikeCase{"TripleTwentySigma", kFlat, 400, {0.9, 1.0, 0.95}, 20.0, 5.0},
                      SpikeCase{"SingleOnNarrowBandFlank", kNarrowBand, 753, {1.0}, 50.0, 6.0},
                      SpikeCase{"DoubleOnNarrowBandFlank", kNarrowBand, 746, {0.9, 1.0}, 50.0, 6.0},
                      SpikeCase{"SingleOnNarrowBandTop", kNarrowBand, 750, {1.0}, 50.0, 6.0},
                      SpikeCase{"TripleOnWideBandTop", kWideBand, 749, {0.9, 1.0, 0.9}, 100.0, 12.0}),
    [](const ::testing::TestParamInfo<SpikeCase> &info) { return std::string(info.param.name); });

// ---- Spikes beside bands ---------------------------------------------------------

// What fills a spectrum beside a piece: level + sd * N(0, 1).
struct Fill {
  double level, sd;
};

// A piece of a synthetic spectrum from tests/data/despike (bands with shot and
// read noise) at `first`, the samples before it filled as `before`, those
// after it as `after`.
Vector fixture_spectrum(const char *name, std::size_t first, Fill before, Fill after, std::uint64_t seed) {
  const Vector piece = despike_test::load(name);
  EXPECT_FALSE(piece.empty()) << name;
  Gaussian noise(seed);
  Vector x(kN);
  for (std::size_t i = 0; i < kN; ++i) {
    const Fill &fill = i < first ? before : after;
    x[i] = fill.level + fill.sd * noise.next();
  }
  std::copy(piece.begin(), piece.end(), x.begin() + static_cast<std::ptrdiff_t>(first));
  return x;
}

Vector fixture_spectrum(const char *name, std::size_t first, double level, double sd, std::uint64_t seed) {
  return fixture_spectrum(name, first, Fill{level, sd}, Fill{level, sd}, seed);
}

// A one-sample spike of 20 to 2000 noise standard deviations on the falling
// flank of a band: flagged alone (not the band's shoulder beside it) and put
// back near the band.  The spike's own residuals once set how fast the
// noise grows with the signal, and so hid it at every height.
TEST(SpikesBesideBands, OneSampleOnABandFlank) {
  const Vector piece = despike_test::load("despike/band_flank_938_962.txt");
  ASSERT_EQ(piece.size(), 25u);
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    for (double height : {300.0, 3000.0, 30000.0}) {
      Vector in = fixture_spectrum("despike/band_flank_938_962.txt", 938, 160.0, 15.0, seed);
      in[950] += height;
      const Result r = despike(in);
      ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
      EXPECT_EQ(r.mask, despike_test::mask_of(kN, 950, 1)) << "seed " << seed << ", height " << height;
      EXPECT_NEAR(r.out[950], piece[950 - 938], 5.0 * 15.0) << "seed " << seed << ", height " << height;
    }
  }
}

// Two spikes 31 samples apart on two bands (110 and 88 noise standard
// deviations): each is found alone, and both are found together.
TEST(SpikesBesideBands, TwoSpikesOnNeighbouringBands) {
  const Vector piece = despike_test::load("despike/two_bands_238_281.txt");
  ASSERT_EQ(piece.size(), 44u);
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    const Vector clean = fixture_spectrum("despike/two_bands_238_281.txt", 238, 381.0, 31.0, seed);
    Vector first = clean;
    first[244] += 5466.0;
    Vector second = clean;
    second[275] += 3739.0;
    Vector both = first;
    both[275] += 3739.0;
    EXPECT_EQ(despike(first).mask, despike_test::mask_of(kN, 244, 1)) << seed;
    EXPECT_EQ(despike(second).mask, despike_test::mask_of(kN, 275, 1)) << seed;
    const Result r = despike(both);
    Mask expected = despike_test::mask_of(kN, 244, 1);
    expected[275] = 1;
    EXPECT_EQ(r.mask, expected) << seed;
    EXPECT_NEAR(r.out[244], piece[244 - 238], 5.0 * 31.0) << seed;
    EXPECT_NEAR(r.out[275], piece[275 - 238], 5.0 * 31.0) << seed;
  }
}

// Three-sample spikes beside narrow bands, in pieces of benchmark spectra:
// exactly the spike is flagged, for the estimated and for the default
// narrowest band, and the band beside it is left as it is.
//   BeforeANarrowBandTop: 63, 73 and 75 noise standard deviations on the
//     rising flank of a band 3 samples wide, right before its top.  Its
//     first sample was flagged with the one before it, and the rest left:
//     a run that shares samples with a narrower candidate was not judged.
//   AtABandFoot: up to 390 noise standard deviations at the foot of a band
//     3.7 samples wide.  Judged with the spike in its surroundings, the
//     band's top stood out more than the spike and was taken as well.
struct PieceCase {
  const char *name;
  const char *file;
  std::size_t first;
  Fill before, after;
  std::size_t spike;     // first sample of the 3-sample spike
  std::size_t band_end;  // the band beside it: samples spike + 3 .. band_end - 1
};

class SpikesBesideNarrowBands : public ::testing::TestWithParam<PieceCase> {};

TEST_P(SpikesBesideNarrowBands, SpikeFlaggedBandKept) {
  const PieceCase &c = GetParam();
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    const Vector in = fixture_spectrum(c.file, c.first, c.before, c.after, seed);
    for (double narrowest_band : {0.0, 2.0}) {
      const Result r = despike(in, narrowest_band);
      ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
      EXPECT_EQ(r.mask, despike_test::mask_of(kN, c.spike, 3)) << "seed " << seed << ", band " << narrowest_band;
      for (std::size_t i = c.spike + 3; i < c.band_end; ++i) EXPECT_EQ(r.out[i], in[i]) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, SpikesBesideNarrowBands,
    ::testing::Values(PieceCase{"BeforeANarrowBandTop", "despike/narrow_band_flank_84_127.txt", 84,
                                Fill{988.0, 28.0}, Fill{634.0, 26.0}, 104, 112},
                      PieceCase{"AtABandFoot", "despike/band_foot_1300_1344.txt", 1300, Fill{201.0, 17.0},
                                Fill{203.0, 17.0}, 1320, 1330}),
    [](const ::testing::TestParamInfo<PieceCase> &info) { return std::string(info.param.name); });

// Three-sample spikes by the heights of their side samples (share of the
// middle): the whole spike is replaced, never the middle alone with a side
// of many noise standard deviations left.  Middles of 60 and 400 sd, on a
// flat background, a wide band's top and its flank.  Sides of half the
// middle make the spike a sampled band 2 samples wide, which one spectrum
// cannot tell from a real one: it may stay, but never in part.
struct SideCase {
  const char *name;
  double left, right;  // side heights, share of the middle
  bool band_like = false;
};

class ThreeSampleSides : public ::testing::TestWithParam<SideCase> {};

TEST_P(ThreeSampleSides, WholeSpikeReplaced) {
  const SideCase &c = GetParam();
  const std::vector<Band> wide = {{750.0, 14.0, 400.0, 0.5}};
  struct Place {
    const char *name;
    const std::vector<Band> &bands;
    std::size_t start;
  };
  for (const Place &place : {Place{"flat", kFlat, 400}, Place{"band top", wide, 749}, Place{"band flank", wide, 741}}) {
    for (double middle : {60.0, 400.0}) {
      const Vector clean = despike_test::spectrum_with(place.bands, kN);
      Vector in = despike_test::plus(clean, Gaussian(29).vector(kN, 1.0));
      in[place.start] += c.left * middle;
      in[place.start + 1] += middle;
      in[place.start + 2] += c.right * middle;
      const Result r = despike(in);
      ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
      if (c.band_like && r.spikes == 0) continue;
      EXPECT_EQ(r.mask, despike_test::mask_of(kN, place.start, 3)) << place.name << ", middle " << middle;
      EXPECT_EQ(r.spikes, 1) << place.name << ", middle " << middle;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ThreeSampleSides,
    ::testing::Values(SideCase{"BothLow", 0.2, 0.25}, SideCase{"LowAndHigh", 0.2, 0.9},
                      SideCase{"HighAndLow", 0.95, 0.3}, SideCase{"BothHalfLikeABand", 0.5, 0.5, true},
                      SideCase{"BothHigh", 0.9, 0.85}, SideCase{"LopsidedLow", 0.6, 0.2}),
    [](const ::testing::TestParamInfo<SideCase> &info) { return std::string(info.param.name); });

// ---- Bands are kept ------------------------------------------------------------

// Bands two samples wide (the narrowest the default keeps), Gaussian and
// Lorentzian, centred on and between samples, 10 to 10^4 noise standard
// deviations high, alone and overlapping a wider band: nothing is flagged
// and the output is the input.
TEST(BandSafety, BandsTwoSamplesWideUntouched) {
  std::vector<Band> bands;
  double centre = 40.0;
  for (double height : {10.0, 30.0, 100.0, 1000.0, 10000.0}) {
    for (double eta : {0.0, 0.5, 1.0}) {
      for (double phase : {0.0, 0.25, 0.5}) {
        bands.push_back({centre + phase, 2.0, height, eta});
        centre += 17.0;
      }
    }
  }
  // Narrow bands on the flank and at the top of wider ones.
  for (double offset : {-6.0, -3.0, 0.0, 4.0}) {
    bands.push_back({centre + 10.0, 12.0, 500.0, 0.3});
    bands.push_back({centre + 10.0 + offset, 2.0, 200.0, 0.0});
    centre += 40.0;
  }
  ASSERT_LT(centre, kN - 20.0);
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    const Vector in =
        despike_test::plus(despike_test::spectrum_with(bands, kN), Gaussian(seed).vector(kN, 1.0));
    const Result r = despike(in);
    ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
    EXPECT_EQ(r.spikes, 0) << seed;
    EXPECT_TRUE(same_bits(r.out, in)) << seed;
  }
}

// Bands 2, 3 and 5 samples wide, Gaussian to Lorentzian, centred on and
// between samples, 10 to 3 * 10^4 noise standard deviations high, in close
// pairs (3 widths apart) and next to a NaN: the output is the input, bit
// for bit, for several noise draws.
class BandsOfWidth : public ::testing::TestWithParam<double> {};

TEST_P(BandsOfWidth, Untouched) {
  const double fwhm = GetParam();
  const double spacing = std::max(17.0, 5.0 * fwhm);
  std::vector<Band> bands;
  double centre = 40.0;
  for (double height : {10.0, 40.0, 300.0, 3000.0, 30000.0}) {
    for (double eta : {0.0, 0.5, 1.0}) {
      for (double phase : {0.0, 0.3, 0.5}) {
        bands.push_back({centre + phase, fwhm, height, eta});
        centre += spacing;
      }
    }
    bands.push_back({centre, fwhm, height, 0.5});
    bands.push_back({centre + 3.0 * fwhm, fwhm, 0.6 * height, 0.5});
    centre += spacing + 3.0 * fwhm;
  }
  ASSERT_LT(centre, kN - 40.0);
  // A band whose window is cut short by a NaN two samples before its centre.
  const std::size_t cut = kN - 30;
  bands.push_back({static_cast<double>(cut) + 2.0, fwhm, 500.0, 0.5});
  for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
    Vector in =
        despike_test::plus(despike_test::spectrum_with(bands, kN), Gaussian(seed).vector(kN, 1.0));
    in[cut] = kNaN;
    const Result r = despike(in);
    ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
    EXPECT_EQ(r.spikes, 0) << "width " << fwhm << ", seed " << seed;
    EXPECT_TRUE(same_bits(r.out, in)) << "width " << fwhm << ", seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, BandsOfWidth, ::testing::Values(2.0, 3.0, 5.0),
                         [](const ::testing::TestParamInfo<double> &info) {
                           return "Fwhm" + std::to_string(static_cast<int>(info.param));
                         });

// Noise alone, white and Gaussian at standard deviations from 10^-3 to
// 10^3, on a flat and on a sloping level: nothing is flagged in any of 16
// draws (a detector that tests about 4500 runs per spectrum against noise
// would show its false alarms here).
TEST(BandSafety, NoiseOnlyNothingFlagged) {
  for (double sigma : {1e-3, 1.0, 1e3}) {
    for (double slope : {0.0, 0.5}) {
      for (std::uint64_t seed = 100; seed < 116; ++seed) {
        const Vector level = despike_test::spectrum_with({}, kN, 10.0 * sigma, slope * sigma);
        const Vector in = despike_test::plus(level, Gaussian(seed).vector(kN, sigma));
        const Result r = despike(in);
        ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
        EXPECT_EQ(r.spikes, 0) << "sigma " << sigma << ", slope " << slope << ", seed " << seed;
        EXPECT_TRUE(same_bits(r.out, in)) << "sigma " << sigma << ", seed " << seed;
      }
    }
  }
}

// Measured spectra (real noise, sharp bands, a huge background, a spectrum
// interpolated onto a finer grid with kinked band tops) carry no spike the
// detector finds.
TEST(BandSafety, MeasuredSpectraUntouched) {
  for (const char *name :
       {"mineral_diamond_R050206_532.txt", "organic_acetonitrile_renishaw.txt",
        "organic_acetonitrile_wasatch532.txt", "pharma_paracetamol_D10_532.txt",
        "pharma_paracetamol_A2_785.txt", "bio_chlamy_cc124_horiba785.txt",
        "rock_basalt_ipgp_G2_phase3.txt"}) {
    const Vector in = despike_test::load(name);
    ASSERT_EQ(in.size(), kN) << name;
    const Result r = despike(in);
    ASSERT_EQ(r.status, RAMAN_DENOISE_OK) << name;
    EXPECT_EQ(r.spikes, 0) << name;
    EXPECT_TRUE(same_bits(r.out, in)) << name;
  }
}

// A band of width 2.5 is kept by the default; a narrowest band of 4 declares
// it impossible and may take its top for a spike.  A three-sample spike
// shaped like a narrow band is found only when narrow bands are excluded.
TEST(BandSafety, NarrowestBandSetsWhatIsKept) {
  const Vector clean = despike_test::spectrum_with({{500.0, 2.5, 300.0, 0.0}}, kN);
  const Vector noise = Gaussian(5).vector(kN, 1.0);
  const Vector with_band = despike_test::plus(clean, noise);
  EXPECT_EQ(despike(with_band).spikes, 0);

  Vector with_spike = despike_test::plus(despike_test::spectrum_with({}, kN), noise);
  const double shape[3] = {0.5, 1.0, 0.5};
  for (int j = 0; j < 3; ++j) with_spike[900 + j] += 40.0 * shape[j];
  EXPECT_EQ(despike(with_spike, 2.0).spikes, 0);
  const Result wide = despike(with_spike, 4.0);
  EXPECT_EQ(wide.mask, despike_test::mask_of(kN, 900, 3));
}

// ---- Edge inputs ---------------------------------------------------------------

// Constant, zero and straight spectra have no noise at all (zero median
// deviation): nothing is flagged, nothing divided by zero; one spike on
// them is flagged alone and replaced by the line exactly (up to rounding).
TEST(EdgeInputs, NoiselessSpectra) {
  struct Case {
    const char *name;
    double level, slope;
  };
  for (const Case c : {Case{"zero", 0.0, 0.0}, Case{"constant", 250.0, 0.0},
                       Case{"line", -40.0, 0.375}}) {
    Vector in(kN);
    for (std::size_t i = 0; i < kN; ++i) in[i] = c.level + c.slope * static_cast<double>(i);
    const Result plain = despike(in);
    ASSERT_EQ(plain.status, RAMAN_DENOISE_OK) << c.name;
    EXPECT_EQ(plain.spikes, 0) << c.name;
    EXPECT_TRUE(same_bits(plain.out, in)) << c.name;

    Vector spiked = in;
    spiked[600] += 1000.0;
    const Result r = despike(spiked);
    EXPECT_EQ(r.mask, despike_test::mask_of(kN, 600, 1)) << c.name;
    const double line = in[600];
    EXPECT_NEAR(r.out[600], line, 64.0 * std::numeric_limits<double>::epsilon() * 1000.0) << c.name;
  }
}

// NaN and infinite samples are copied and never flagged; a spike with
// fewer than four finite samples between it and one is not judged; one
// with more is found.
TEST(EdgeInputs, NonFiniteSamples) {
  Vector in = despike_test::plus(despike_test::spectrum_with({}, kN), Gaussian(9).vector(kN, 1.0));
  in[300] = kNaN;
  in[700] = std::numeric_limits<double>::infinity();
  in[303] += 80.0;  // within four samples of the NaN
  in[1100] += 80.0;
  in[705] += 80.0;  // five samples after the infinity: a shorter window, still judged
  const Result r = despike(in);
  ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
  Mask expected = despike_test::mask_of(kN, 1100, 1);
  expected[705] = 1;
  EXPECT_EQ(r.mask, expected);
  EXPECT_TRUE(std::isnan(r.out[300]));
  EXPECT_EQ(r.out[700], std::numeric_limits<double>::infinity());
  EXPECT_EQ(r.out[303], in[303]);

  Vector all_nan(kN, kNaN);
  const Result nothing = despike(all_nan);
  EXPECT_EQ(nothing.status, RAMAN_DENOISE_OK);
  EXPECT_EQ(nothing.spikes, 0);
  EXPECT_TRUE(std::all_of(nothing.out.begin(), nothing.out.end(), [](double v) { return std::isnan(v); }));
}

// The shortest spectrum is accepted; short noiseless spectra find their
// spike; the samples near the ends are never flagged (four samples are
// needed on each side).
TEST(EdgeInputs, ShortSpectraAndEnds) {
  const Vector nine(9, 5.0);
  const Result r = despike(nine);
  ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
  EXPECT_EQ(r.spikes, 0);
  EXPECT_TRUE(same_bits(r.out, nine));

  // Every length from the shortest up finds a spike anywhere it may be (four
  // samples from either end) on a line: one sample from 9 samples, two from
  // 11, three from 13 (a run of w needs 2 w + 7 samples).  One spike's
  // residuals are a large share of a short spectrum's and once set its
  // noise scale, so that nothing was found below 18 samples.
  for (std::size_t n = 9; n <= 24; ++n) {
    for (std::size_t width = 1; width <= 3 && 2 * width + 7 <= n; ++width) {
      for (std::size_t start = 4; start + width + 4 <= n; ++start) {
        for (double height : {1.0, 1000.0}) {
          Vector x(n);
          for (std::size_t i = 0; i < n; ++i) x[i] = 5.0 + 0.25 * static_cast<double>(i);
          for (std::size_t j = 0; j < width; ++j) x[start + j] += height * (j == 1 ? 1.0 : 0.7);
          EXPECT_EQ(despike(x).mask, despike_test::mask_of(n, start, width))
              << "n " << n << ", width " << width << ", start " << start << ", height " << height;
        }
      }
    }
  }

  Vector twenty(20, 5.0);
  twenty[10] = 900.0;
  const Result short_spike = despike(twenty);
  EXPECT_EQ(short_spike.mask, despike_test::mask_of(20, 10, 1));
  EXPECT_NEAR(short_spike.out[10], 5.0, 1e-12);

  Vector ends(kN, 5.0);
  ends[3] = 900.0;
  ends[kN - 4] = 900.0;
  EXPECT_EQ(despike(ends).spikes, 0);
}

// ---- Argument errors -------------------------------------------------------------

// Each bad argument gives its status and leaves every output as it was.
TEST(Arguments, ErrorStatuses) {
  const Vector in(kN, 1.0);
  struct Case {
    const char *name;
    const double *in;
    std::int64_t n;
    double band;
    bool out_null;
    int status;
  };
  const Case cases[] = {
      {"null input", nullptr, 1501, 0.0, false, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output", in.data(), 1501, 0.0, true, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"eight samples", in.data(), 8, 0.0, false, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"negative length", in.data(), -1, 0.0, false, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"band below two", in.data(), 1501, 1.5, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"negative band", in.data(), 1501, -2.0, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"NaN band", in.data(), 1501, kNaN, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"infinite band", in.data(), 1501, std::numeric_limits<double>::infinity(), false,
       RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"too long", in.data(), std::numeric_limits<std::int64_t>::max() / 4, 0.0, false,
       RAMAN_DENOISE_ERROR_TOO_LONG},
      {"the largest length", in.data(), std::numeric_limits<std::int64_t>::max(), 0.0, false,
       RAMAN_DENOISE_ERROR_TOO_LONG},
  };
  for (const Case &c : cases) {
    Vector out(kN, -7.0);
    Mask mask(kN, 9);
    std::int64_t spikes = -1;
    EXPECT_EQ(raman_denoise_despike(c.in, c.n, c.band, c.out_null ? nullptr : out.data(),
                                    mask.data(), &spikes),
              c.status)
        << c.name;
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == -7.0; })) << c.name;
    EXPECT_TRUE(std::all_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b == 9; })) << c.name;
    EXPECT_EQ(spikes, -1) << c.name;
  }
  // The accepted bands: 0 (the default), exactly 2, and wider.
  for (double band : {0.0, 2.0, 3.7, 40.0}) EXPECT_EQ(despike(in, band).status, RAMAN_DENOISE_OK) << band;
}

// ---- Output contract ---------------------------------------------------------

// A noisy spectrum with many spikes of every width.
Vector many_spikes(std::uint64_t seed) {
  Vector in = despike_test::plus(
      despike_test::spectrum_with({{300.0, 8.0, 200.0, 0.5}, {900.0, 20.0, 80.0, 1.0}}, kN),
      Gaussian(seed).vector(kN, 2.0));
  reference::Random random(seed);
  for (std::size_t start = 40; start + 50 < kN; start += 97) {
    const int width = 1 + static_cast<int>(random.uniform(0.0, 3.0));
    for (int j = 0; j < width; ++j) in[start + j] += random.uniform(30.0, 200.0);
  }
  return in;
}

// The count is the number of flagged runs, the output differs from the
// input only where flagged, and the optional outputs change nothing.
TEST(Outputs, MaskCountAndOutputAgree) {
  for (std::uint64_t seed : {21u, 22u}) {
    const Vector in = many_spikes(seed);
    const Result r = despike(in);
    ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
    EXPECT_GT(r.spikes, 5);
    EXPECT_EQ(r.spikes, despike_test::runs(r.mask));
    for (std::size_t i = 0; i < kN; ++i) {
      EXPECT_TRUE(r.mask[i] == 0 || r.mask[i] == 1);
      if (r.mask[i] == 0) {
        EXPECT_EQ(r.out[i], in[i]) << i;
      }
    }
    Vector bare(kN);
    ASSERT_EQ(raman_denoise_despike(in.data(), kN, 0.0, bare.data(), nullptr, nullptr),
              RAMAN_DENOISE_OK);
    EXPECT_TRUE(same_bits(bare, r.out));
  }
}

// out may be in: the same bits as into a separate array.
TEST(Outputs, InPlace) {
  const Vector in = many_spikes(23);
  const Result separate = despike(in);
  Vector inout = in;
  Mask mask(kN);
  std::int64_t spikes = 0;
  ASSERT_EQ(raman_denoise_despike(inout.data(), kN, 0.0, inout.data(), mask.data(), &spikes),
            RAMAN_DENOISE_OK);
  EXPECT_TRUE(same_bits(inout, separate.out));
  EXPECT_EQ(mask, separate.mask);
  EXPECT_EQ(spikes, separate.spikes);
}

// Scaling by a power of two scales every operation exactly: the same flags
// and exactly scaled output (the detector has no absolute threshold).
TEST(Outputs, PowerOfTwoScaleInvariance) {
  const Vector in = many_spikes(24);
  const Result base = despike(in);
  for (double scale : {0x1p-40, 0.25, 1024.0, 0x1p+60}) {
    Vector scaled = in;
    for (double &v : scaled) v *= scale;
    const Result r = despike(scaled);
    EXPECT_EQ(r.mask, base.mask) << scale;
    Vector expected = base.out;
    for (double &v : expected) v *= scale;
    EXPECT_TRUE(same_bits(r.out, expected)) << scale;
  }
}

}  // namespace
