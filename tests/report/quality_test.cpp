// The quality figures of 1.2: their pieces against independent
// computations and known truths, raman_denoise_assess's exact properties and
// checks, and raman_denoise_any_length_with_quality against its parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "reference.h"
#include "report/background.h"
#include "report/interior_levels.h"
#include "report/noise_estimate.h"
#include "report/residual_structure.h"
#include "report/robust_variance.h"
#include "same_bits.h"
#include "spiked_spectra.h"
#include "wavelet_smooth_jni.h"
#include "wavelet_smooth_jni/blocks.h"

namespace {

using Vector = std::vector<double>;
using Mask = std::vector<std::uint8_t>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gaussian noise of standard deviation 1 (Box-Muller).
Vector noise(std::size_t n, std::uint64_t seed) {
  // The generator starts from the seed alone, so a seed gives the same noise on each run and the
  // tolerances below are met or missed repeatably.
  reference::Random random(seed);
  Vector v(n);
  for (double &x : v) {
    // The lower bound keeps the logarithm finite: at u1 = 2^-53 the radius is sqrt(2 * 53 *
    // 0.693), about 8.6, the largest value this can return.
    const double u1 = random.uniform(0x1p-53, 1.0), u2 = random.uniform(0.0, 1.0);
    x = std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }
  return v;
}

// Height 1 at the centre, and width is the full width at half height: at x = centre + width / 2, u
// is 1 and the value 0.5.
double lorentzian(double x, double centre, double width) {
  const double u = (x - centre) / (0.5 * width);
  return 1.0 / (1.0 + u * u);
}

// Compares bytes, not numbers: NaNs of equal bits count as equal, 0.0 and -0.0 as different, and
// padding bytes, if the struct had them, would count too.
bool same_quality(const raman_denoise_quality &a, const raman_denoise_quality &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(InteriorLevels, EqualThePeriodicTransformWhereTheFiltersLieInside) {
  const std::size_t n = 300;
  const Vector x = reference::Random(3).uniform_vector(n, -50.0, 50.0);
  const int levels = 4;
  // The reference stores levels + 1 values for each sample, the detail of level j at offset j - 1.
  // Level 2 at t = 10 is therefore element 1 + 5 * 10 = 51.
  const std::vector<long double> periodic = reference::modwt(x, dv0, dv1, levels);
  Vector previous = x, smooth(n), detail(n);
  for (int j = 1; j <= levels; ++j) {
    wsj::report::interior_level(previous.data(), static_cast<int64_t>(n), j, detail.data(), smooth.data());
    // Before level_start(j) the periodic transform wraps round to the end of x, so the two are
    // compared only from there on.
    for (std::size_t t = static_cast<std::size_t>(wsj::report::level_start(j)); t < n; ++t) {
      const long double expected = periodic[(j - 1) + (levels + 1) * t];
      ASSERT_NEAR(detail[t], static_cast<double>(expected), 1e-12) << "level " << j << ", t " << t;
    }
    // A level works on the smooth of the level before, so this one's smooth becomes the next input
    // and the old input buffer is overwritten.
    std::swap(previous, smooth);
  }
}

TEST(RobustVariance, ScalesExactlyAndSetsLargeValuesAside) {
  Vector v = noise(4000, 5);
  Vector work(v.size());
  const double robust = wsj::report::robust_variance(v.data(), 4000, work.data());
  const double trimmed = wsj::report::trimmed_variance(v.data(), 4000, work.data());
  // Within the estimators' spread (about 2.4 / sqrt(4000) and 1.6 /
  // sqrt(4000) of the variance).
  EXPECT_NEAR(robust, 1.0, 0.12);
  // Both tolerances are a little over three times the spreads given above: 0.12 against 0.038 and
  // 0.08 against 0.025.
  EXPECT_NEAR(trimmed, 1.0, 0.08);
  // Doubling changes only the exponents of the samples, so the variances must come out four times
  // as large to the last bit. A factor such as 3 would round and need a tolerance.
  Vector doubled = v;
  for (double &x : doubled) x *= 2.0;
  EXPECT_EQ(wsj::report::robust_variance(doubled.data(), 4000, work.data()), 4.0 * robust);
  EXPECT_EQ(wsj::report::trimmed_variance(doubled.data(), 4000, work.data()), 4.0 * trimmed);
  // One value in a hundred a hundred times the noise: the mean square
  // grows a hundredfold, neither estimate by more than a few percent.
  for (std::size_t k = 0; k < v.size(); k += 100) v[k] = 100.0;
  EXPECT_NEAR(wsj::report::robust_variance(v.data(), 4000, work.data()), robust, 0.05);
  EXPECT_NEAR(wsj::report::trimmed_variance(v.data(), 4000, work.data()), trimmed, 0.05);
}

// A spectrum of n samples: bands on a sloping background, its noise-free
// truth and a noisy copy; the noise lives on pixels `step` samples apart
// (step 1: the samples themselves), linearly interpolated onto the grid (as
// exported spectra are), and sigma is the median of the samples' noise
// standard deviations.
struct Made {
  Vector clean, noisy;
  // Known from the interpolation weights, not measured from the noisy samples.
  double sigma;
};

Made made(int64_t n, double step, std::uint64_t seed) {
  Made m{Vector(static_cast<std::size_t>(n)), Vector(static_cast<std::size_t>(n)), 0.0};
  for (int64_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    // With n = 1501 the bands lie at 450.3 and 1050.7, far enough apart to be separate, on a
    // background rising from 300 to 450.
    m.clean[static_cast<std::size_t>(i)] = 300.0 + 0.1 * x + 400.0 * lorentzian(x, 0.3 * n, 12.0) +
                                           250.0 * lorentzian(x, 0.7 * n, 20.0);
  }
  const double pixel_sigma = 5.0;
  // Interpolation reads pixel k + 1, hence the spare elements. With n = 1501 and step 1.6 the last
  // sample falls at 937.5 and reads pixels 937 and 938 of 941.
  const Vector pixels = noise(static_cast<std::size_t>(n / step) + 3, seed);
  std::vector<double> deviations;
  for (int64_t i = 0; i < n; ++i) {
    const double p = static_cast<double>(i) / step;
    const auto k = static_cast<std::size_t>(p);
    const double f = p - static_cast<double>(k);
    m.noisy[static_cast<std::size_t>(i)] =
        m.clean[static_cast<std::size_t>(i)] + pixel_sigma * ((1.0 - f) * pixels[k] + f * pixels[k + 1]);
    // Standard deviation of a weighted sum of two independent pixels: 5 where a sample sits on a
    // pixel (f = 0), but 5 * 0.707 = 3.54 halfway between two. With step 1, f is 0 throughout and
    // sigma exactly 5.
    deviations.push_back(pixel_sigma * std::sqrt((1.0 - f) * (1.0 - f) + f * f));
  }
  m.sigma = reference::sorted_median(deviations);
  return m;
}

TEST(NoiseEstimate, IndependentAndCorrelatedNoise) {
  // Pixels as far apart as the samples (step 1) are the samples: independent
  // noise.  Steps 1.6 and 2.4 make noise correlated over neighbours, which
  // the finest level alone reads 40 to 70 % low.
  struct Case {
    const char *name;
    double step;
    bool correlated;
  };
  const Case cases[] = {{"independent", 1.0, false}, {"pixels 1.6 samples apart", 1.6, true},
                        {"pixels 2.4 samples apart", 2.4, true}};
  const int64_t n = 1501;
  Vector work(5 * n);
  for (const Case &c : cases) {
    // Means over the seeds, built up as value / seeds, so that the checks below judge the
    // estimator and not the luck of one noise draw.
    double estimates = 0.0, truths = 0.0, finest = 0.0, correlation = 0.0;
    const int seeds = 6;
    for (int seed = 1; seed <= seeds; ++seed) {
      const Made m = made(n, c.step, static_cast<std::uint64_t>(seed));
      // The noise-free truth takes the place of the denoised output, so input minus output is
      // exactly the added noise and no denoiser's errors enter the result.
      const wsj::report::NoiseEstimate e = wsj::report::estimate_noise(m.noisy.data(), m.clean.data(), n, work.data());
      double old = 0.0;
      ASSERT_EQ(raman_denoise_noise_sigma(m.noisy.data(), n, &old), RAMAN_DENOISE_OK);
      estimates += e.sigma / seeds;
      truths += m.sigma / seeds;
      finest += old / seeds;
      correlation += e.correlation / seeds;
    }
    EXPECT_NEAR(estimates / truths, 1.0, 0.08) << c.name;
    if (c.correlated) {
      EXPECT_LT(finest / truths, 0.65) << c.name << ": the finest level alone";
      // The two limits leave a gap: correlated noise must read above 0.5 and independent noise
      // below 0.1, so the figure tells the cases apart clearly.
      EXPECT_GT(correlation, 0.5) << c.name;
    } else {
      EXPECT_LT(correlation, 0.1) << c.name;
    }
  }
}

TEST(Background, TallestBandAboveAStrongSteepBackground) {
  // A band of height 100 on a fluorescence decaying from 3000 (30 times the
  // band): the height above the clipped background is the band's own, within
  // 3 % for a Gaussian; a Lorentzian's long tails are clipped beyond 1.5
  // widths, which takes some 7 % off.  A straight line has no band.
  const int64_t n = 1501;
  Vector y(n), z(n), scratch(n);
  for (const bool gaussian : {true, false}) {
    for (int64_t i = 0; i < n; ++i) {
      const double x = static_cast<double>(i);
      const double u = (x - 400.0) / 5.0;
      // The constant is ln 2, so the Gaussian is one half at u = 1, that is at x = 405. Both
      // shapes thus have the same full width of 10 samples at half height.
      const double band = gaussian ? std::exp(-0.6931471805599453 * u * u) : lorentzian(x, 400.0, 10.0);
      // At the band's centre the background is still 200 + 3000 * exp(-4/3), about 991, and
      // falling steeply, so the height above zero or above the median would say little about the
      // band.
      y[i] = 200.0 + 3000.0 * std::exp(-x / 300.0) + 100.0 * band;
    }
    wsj::report::band_background(y.data(), n, z.data(), scratch.data());
    double tallest = 0.0;
    for (int64_t i = 0; i < n; ++i) tallest = std::max(tallest, y[i] - z[i]);
    EXPECT_NEAR(tallest, gaussian ? 100.0 : 93.0, 3.0) << (gaussian ? "Gaussian" : "Lorentzian");
  }
  // Reuses the buffers of the loop above. The check covers both signs and the end samples too,
  // where a clipped background has neighbours on one side only.
  for (int64_t i = 0; i < n; ++i) y[i] = 50.0 + 0.5 * static_cast<double>(i);
  wsj::report::band_background(y.data(), n, z.data(), scratch.data());
  for (int64_t i = 0; i < n; ++i) ASSERT_NEAR(y[i] - z[i], 0.0, 1e-9) << i;
}

TEST(ResidualStructure, NoiseHasNoneABandShapedPieceCounts) {
  const int64_t n = 1501;
  Vector residual = noise(static_cast<std::size_t>(n), 9);
  Vector work(4 * n);
  // Measured before the pieces are added below, because they go into the same array.
  const double white = wsj::report::residual_structure(residual.data(), n, work.data());
  EXPECT_LT(white, 0.05) << "noise of variance 1, correlated or not, is no structure";
  // Band-shaped pieces 8 times the noise, as cut band tops leave: their
  // energy per sample at the four levels (0.03 a piece, 4 pieces) counts.
  for (double centre : {300.0, 600.0, 900.0, 1200.0}) {
    for (int64_t i = 0; i < n; ++i) residual[i] += 8.0 * lorentzian(static_cast<double>(i), centre, 4.0);
  }
  const double cut = wsj::report::residual_structure(residual.data(), n, work.data());
  EXPECT_GT(cut, 0.1);
  // Scaling the residual scales the energy by the square, exactly.
  for (double &r : residual) r *= 4.0;
  // The factor 4 is a power of two, so its square 16 carries through without rounding and equality
  // can be asked for.
  EXPECT_EQ(wsj::report::residual_structure(residual.data(), n, work.data()), 16.0 * cut);
}

// Passes 2 spikes and safeguard 0 each time; the caller's count is what
// ScalesWithTheSpectrumExactly expects back in spikes_removed.
raman_denoise_quality assessed(const Vector &in, const Vector &out) {
  raman_denoise_quality q;
  EXPECT_EQ(raman_denoise_assess(in.data(), out.data(), static_cast<int64_t>(in.size()), 2, 0, &q),
            RAMAN_DENOISE_OK);
  return q;
}

TEST(Assess, ScalesWithTheSpectrumExactly) {
  const Made m = made(1501, 1.0, 11);
  Vector out(1501);
  ASSERT_EQ(raman_denoise_any_length_edges(m.noisy.data(), nullptr, 1501, RAMAN_DENOISE_EDGES_MIRRORED, out.data()),
            RAMAN_DENOISE_OK);
  const raman_denoise_quality q = assessed(m.noisy, out);
  // Input and output must be scaled together, since the removed part is their difference. Figures
  // in the samples' units then grow by 4, while ratios, and the distortion counted in noise
  // variances, keep their bits.
  Vector in4 = m.noisy, out4 = out;
  for (double &x : in4) x *= 4.0;
  for (double &x : out4) x *= 4.0;
  const raman_denoise_quality q4 = assessed(in4, out4);
  EXPECT_EQ(q4.noise_sigma, 4.0 * q.noise_sigma);
  EXPECT_EQ(q4.peak_height, 4.0 * q.peak_height);
  EXPECT_EQ(q4.removed_sigma, 4.0 * q.removed_sigma);
  EXPECT_EQ(q4.peak_snr_before, q.peak_snr_before);
  EXPECT_EQ(q4.removed_to_noise, q.removed_to_noise);
  EXPECT_EQ(q4.distortion, q.distortion);
  EXPECT_EQ(q.spikes_removed, 2);
  // The assessment sees no band estimate and leaves 0 here; raman_denoise_any_length_with_quality
  // supplies the figure when it despikes.
  EXPECT_EQ(q.narrowest_band, 0.0);
  EXPECT_EQ(q.reserved, 0);
  // The truths of this spectrum: noise 5, the tallest band 400 above the
  // background; what the denoiser removed is about the noise.
  EXPECT_NEAR(q.noise_sigma, 5.0, 0.5);
  // The taller of the two bands counts, not the one of 250. The tolerance leaves room for the
  // noise and for the clipped Lorentzian tails, some 7 % or 28.
  EXPECT_NEAR(q.peak_height, 400.0, 40.0);
  EXPECT_NEAR(q.removed_to_noise, 1.0, 0.15);
  EXPECT_EQ(q.distortion_warning, 0);
}

TEST(Assess, ZeroNoiseAndNonFiniteSamples) {
  // Without noise: none but the rounding of the filters (whose taps sum to
  // zero only to rounding), no signal-to-noise of a flat spectrum, no
  // distortion where nothing was removed.
  const Vector flat(200, 7.0);
  const raman_denoise_quality q = assessed(flat, flat);
  // The bound grows with the level and the number of samples, as rounding does: here 1.4e-9.
  EXPECT_LT(q.noise_sigma, 1e-12 * 7.0 * 200);
  EXPECT_EQ(q.peak_snr_before, 0.0);
  EXPECT_EQ(q.removed_to_noise, 0.0);
  EXPECT_EQ(q.distortion, 0.0);
  EXPECT_EQ(q.distortion_warning, 0);
  // A noise-free band whose top the "denoiser" cut: the noise is a tiny
  // part of the band (what the fine levels see of its sides), the
  // distortion millions of noise variances, and a warning.
  Vector band(300), cut(300);
  for (int i = 0; i < 300; ++i) {
    band[i] = 10.0 + 100.0 * lorentzian(i, 150.0, 5.0);
    // The band peaks at 110 and is cut at 60, half its height. With a width of 5 that changes the
    // five samples from 148 to 152, the middle one by 50.
    cut[i] = std::min(band[i], 60.0);
  }
  const raman_denoise_quality c = assessed(band, cut);
  EXPECT_LT(c.noise_sigma, 1e-3);
  EXPECT_GT(c.distortion, 1e6);
  EXPECT_EQ(c.distortion_warning, 1);
  EXPECT_GT(c.peak_snr_before, 1e4);
  // A NaN in either: NaN figures, the flag, no warning.
  Vector with_nan = band;
  with_nan[40] = kNaN;
  // The NaN is first in the input, then in the output, each time beside a finite partner, so
  // either alone must set the flag.
  for (const auto &[in, out] : {std::pair{with_nan, cut}, std::pair{band, with_nan}}) {
    const raman_denoise_quality n = assessed(in, out);
    EXPECT_TRUE(std::isnan(n.noise_sigma) && std::isnan(n.peak_snr_before) && std::isnan(n.distortion));
    EXPECT_EQ(n.has_nan, 1);
    EXPECT_EQ(n.distortion_warning, 0);
  }
}

TEST(Assess, RefusesBadArgumentsInOrderWritingNothing) {
  const Vector x(100, 1.0);
  struct Case {
    const char *name;
    const double *in, *out;
    int64_t n, spikes;
    int safeguard;
    bool null_quality;
    int status;
  };
  // The short case also has bad spikes and a bad safeguard, so its status shows that the length is
  // checked first. The INT64_MAX case points to only 100 samples and must be refused before they
  // are read.
  const Case cases[] = {
      {"null input", nullptr, x.data(), 100, 0, 0, false, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output", x.data(), nullptr, 100, 0, 0, false, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null quality", x.data(), x.data(), 100, 0, 0, true, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"one short of the minimum", x.data(), x.data(), RAMAN_DENOISE_ASSESS_MIN_SAMPLES - 1, -1, 5, false,
       RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"negative spikes", x.data(), x.data(), 100, -1, 0, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"safeguard 2", x.data(), x.data(), 100, 0, 2, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"beyond the address space", x.data(), x.data(), INT64_MAX, 0, 0, false, RAMAN_DENOISE_ERROR_TOO_LONG},
  };
  for (const Case &c : cases) {
    raman_denoise_quality q;
    // A recognisable byte pattern in the whole struct lets the comparison below notice a write to
    // any field, even of a zero.
    std::memset(&q, 0x5a, sizeof q);
    const raman_denoise_quality untouched = q;
    EXPECT_EQ(raman_denoise_assess(c.in, c.out, c.n, c.spikes, c.safeguard, c.null_quality ? nullptr : &q), c.status)
        << c.name;
    EXPECT_TRUE(same_quality(q, untouched)) << c.name;
  }
}

struct Result {
  int status;
  Vector out;
  Mask mask;
  raman_denoise_quality quality;
};

Result with_quality(const Vector &in, const Vector *axis, int edges, int despike) {
  // The mask starts at 9, a value no expected mask holds, so a mask left unwritten would differ
  // even from the all-zero one expected without despiking.
  Result r{0, Vector(in.size()), Mask(in.size(), 9), {}};
  r.status = raman_denoise_any_length_with_quality(in.data(), axis ? axis->data() : nullptr,
                                                   static_cast<int64_t>(in.size()), edges, despike, 0.0,
                                                   r.out.data(), r.mask.data(), &r.quality);
  return r;
}

Vector spiked_spectrum(int64_t n) {
  Vector x = spiked::scene(1, 8, 0);
  x.resize(static_cast<std::size_t>(std::min<int64_t>(n, static_cast<int64_t>(x.size()))));
  while (static_cast<int64_t>(x.size()) < n) x.push_back(x[x.size() - 1501]);
  // Added after the spectrum has its final length, so the spacing is even throughout and the last
  // 20 samples get none. For n = 700 the spikes go to 150, 350 and 550.
  for (std::size_t i = 150; i + 20 < x.size(); i += 200) x[i] += 300.0;
  return x;
}

TEST(AnyLengthWithQuality, EqualsItsPartsCalledOneAfterAnother) {
  for (const int64_t n : {700, 1501, 2400}) {
    const Vector spectrum = spiked_spectrum(n);
    for (const int edges : {RAMAN_DENOISE_EDGES_EXACT, RAMAN_DENOISE_EDGES_MIRRORED}) {
      for (const int despike : {RAMAN_DENOISE_DESPIKE_OFF, RAMAN_DENOISE_DESPIKE_ALONE}) {
        SCOPED_TRACE(std::to_string(n) + ", edges " + std::to_string(edges) + ", despike " + std::to_string(despike));
        // Starts as a copy so that, with despiking off, the later steps work on the spectrum
        // itself, with an empty mask and no spikes.
        Vector despiked = spectrum;
        Mask mask(spectrum.size(), 0);
        int64_t spikes = 0;
        if (despike == RAMAN_DENOISE_DESPIKE_ALONE) {
          // The 0.0 must be the same setting that with_quality passes, or the two paths could mark
          // different samples.
          ASSERT_EQ(raman_denoise_despike(spectrum.data(), n, 0.0, despiked.data(), mask.data(), &spikes),
                    RAMAN_DENOISE_OK);
        }
        Vector out(spectrum.size());
        ASSERT_EQ(raman_denoise_any_length_edges(despiked.data(), nullptr, n, edges, out.data()), RAMAN_DENOISE_OK);
        const Result r = with_quality(spectrum, nullptr, edges, despike);
        ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
        EXPECT_TRUE(same_bits(r.out, out));
        EXPECT_EQ(r.mask, mask);
        raman_denoise_quality expected;
        // Assesses the despiked samples, not the raw ones, so removed spikes do not count as noise
        // taken out. The safeguard comes from the result because the edges call has no output for
        // it.
        ASSERT_EQ(raman_denoise_assess(despiked.data(), out.data(), n, spikes, r.quality.peak_weight_safeguard,
                                       &expected),
                  RAMAN_DENOISE_OK);
        double estimated = 0.0;
        // Estimated from the spectrum as it came, before despiking, passed as a single spectrum of
        // n samples.
        ASSERT_EQ(raman_denoise_despike_narrowest_band(spectrum.data(), 1, n, &estimated, nullptr, nullptr),
                  RAMAN_DENOISE_OK);
        // Has to follow the assessment, which writes its own 0 into this field.
        expected.narrowest_band = despike == RAMAN_DENOISE_DESPIKE_ALONE ? estimated : 0.0;
        EXPECT_TRUE(same_quality(r.quality, expected));
        // raman_denoise takes no length and works on 1501 samples, so only this length can be
        // compared with it. It gets a copy because its input pointer is not const.
        if (n == 1501 && edges == RAMAN_DENOISE_EDGES_EXACT) {
          Vector copy = despiked, pipeline(1501);
          raman_denoise(copy.data(), pipeline.data());
          EXPECT_TRUE(same_bits(r.out, pipeline)) << "exact edges: raman_denoise's bits";
        }
      }
    }
  }
}

TEST(AnyLengthWithQuality, DescendingAxisGivesTheMirrorImageAndTheSameFigures) {
  const Vector spectrum = spiked_spectrum(1800);
  Vector axis(1800), falling(1800);
  for (int i = 0; i < 1800; ++i) {
    // The spacing grows from 1.7 to about 2.06, so the axis is uneven and reversing it gives a
    // different sequence of steps.
    axis[i] = 200.0 + 1.7 * i + 0.0001 * i * i;
    falling[1799 - i] = axis[i];
  }
  const Result up = with_quality(spectrum, &axis, RAMAN_DENOISE_EDGES_MIRRORED, RAMAN_DENOISE_DESPIKE_ALONE);
  // Samples and axis are reversed together, so both calls describe the same points and differ only
  // in their order.
  const Result down = with_quality(Vector(spectrum.rbegin(), spectrum.rend()), &falling, RAMAN_DENOISE_EDGES_MIRRORED,
                                   RAMAN_DENOISE_DESPIKE_ALONE);
  ASSERT_EQ(up.status, RAMAN_DENOISE_OK);
  ASSERT_EQ(down.status, RAMAN_DENOISE_OK);
  EXPECT_TRUE(same_bits(down.out, Vector(up.out.rbegin(), up.out.rend())));
  EXPECT_EQ(down.mask, Mask(up.mask.rbegin(), up.mask.rend()));
  EXPECT_TRUE(same_quality(down.quality, up.quality));
  // Makes sure the despiker found something; two empty masks would mirror each other trivially.
  EXPECT_GE(up.quality.spikes_removed, 3);
}

TEST(AnyLengthWithQuality, RefusesBadArgumentsInOrderWritingNothing) {
  const Vector spectrum = spiked_spectrum(500);
  Vector bad_axis(500);
  for (int i = 0; i < 500; ++i) bad_axis[i] = i;
  bad_axis[10] = kNaN;
  struct Case {
    const char *name;
    const Vector *axis;
    int64_t n;
    int edges, despike;
    int status;
  };
  // The first two cases also carry the bad rule 5, so their statuses fix the order of checks:
  // length, then axis, then rule.
  const Case cases[] = {
      {"too short before a bad rule", nullptr, 63, 5, 0, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"axis before a bad rule", &bad_axis, 500, 5, 0, RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE},
      {"rule not a raman_denoise_edges", nullptr, 500, 5, 0, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"despiking mode not one", nullptr, 500, RAMAN_DENOISE_EDGES_MIRRORED, 9, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"a scene needs a batch", nullptr, 500, RAMAN_DENOISE_EDGES_MIRRORED, RAMAN_DENOISE_DESPIKE_MAP,
       RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
  };
  for (const Case &c : cases) {
    // Output, mask and figures each start with a filler that a result would not leave in place, so
    // a refusal after partial work would show.
    Vector out(500, -1.0);
    Mask mask(500, 9);
    raman_denoise_quality q;
    std::memset(&q, 0x5a, sizeof q);
    const raman_denoise_quality untouched = q;
    EXPECT_EQ(raman_denoise_any_length_with_quality(spectrum.data(), c.axis ? c.axis->data() : nullptr, c.n, c.edges,
                                                    c.despike, 0.0, out.data(), mask.data(), &q),
              c.status)
        << c.name;
    EXPECT_TRUE(same_bits(out, Vector(500, -1.0))) << c.name;
    EXPECT_EQ(mask, Mask(500, 9)) << c.name;
    EXPECT_TRUE(same_quality(q, untouched)) << c.name;
  }
}

}  // namespace
