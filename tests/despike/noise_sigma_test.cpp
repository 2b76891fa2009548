// Noise standard deviation from the finest wavelet level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "despike/noise_sigma.h"
#include "support.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/status.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace {

using despike_test::Gaussian;
using despike_test::Vector;

constexpr double kEps = std::numeric_limits<double>::epsilon();

double sigma_of(const Vector &x) {
  double sigma = -1.0;
  EXPECT_EQ(raman_denoise_noise_sigma(x.data(), static_cast<std::int64_t>(x.size()), &sigma),
            RAMAN_DENOISE_OK);
  return sigma;
}

// The coefficients are those of the run-time MODWT (level 1, row 0) wherever
// its filter lies inside the spectrum; the transform goes through FFTs, so
// they agree to rounding of the order of the length times eps.
TEST(NoiseSigma, FinestLevelMatchesRunTimeModwt) {
  for (int n : {1501, 1024, 100}) {
    const Vector x = reference::Random(static_cast<std::uint64_t>(n)).uniform_vector(n, -50.0, 50.0);
    DynArray_real_T *row = nullptr;
    emxInit_real_T(&row, 2);
    row->size[0] = 1;
    row->size[1] = n;
    emxEnsureCapacity_real_T(row, 0);
    for (int i = 0; i < n; ++i) row->data[i] = x[i];
    std::vector<double> w(5 * static_cast<std::size_t>(n));
    int32_T w_size[2];
    c_modwt(row, w.data(), w_size);
    emxFree_real_T(&row);
    ASSERT_EQ(w_size[1], n);
    const double tolerance = 64.0 * n * kEps * 50.0;
    for (int t = 7; t < n; ++t) {
      EXPECT_NEAR(wsj::despike::finest_detail_at(x.data(), t), w[5 * static_cast<std::size_t>(t)],
                  tolerance)
          << n << " " << t;
    }
  }
}

// On white Gaussian noise the estimate is unbiased: the mean over 64 seeded
// spectra of 1501 samples is within 4 standard deviations of the true value
// (one spectrum's estimate spreads by about 1.4 / sqrt(1494) = 3.6 %, the
// mean of 64 by 0.45 %; without the factor sqrt 2 it would read 0.71).
TEST(NoiseSigma, KnownSigmaOnSeededNoise) {
  const double sigma = 3.7;
  const int spectra = 64;
  double sum = 0.0;
  for (int k = 0; k < spectra; ++k) {
    const double estimate = sigma_of(Gaussian(1000 + k).vector(1501, sigma)) / sigma;
    EXPECT_NEAR(estimate, 1.0, 6.0 * 0.036) << k;
    sum += estimate;
  }
  EXPECT_NEAR(sum / spectra, 1.0, 4.0 * 0.036 / std::sqrt(spectra));
}

// Moment k of the wavelet filter, sum_l dv1[l] l^k, in long double.  The
// filter has four vanishing moments; its double taps leave them at about
// 1e-12.
long double moment(int k) {
  long double sum = 0.0L;
  for (int l = 0; l < 8; ++l) sum += static_cast<long double>(dv1[l]) * std::pow(static_cast<long double>(l), k);
  return sum;
}

// A cubic background b adds w_b(t) = sum_k (-1)^k b^(k)(t) / k! * moment k
// to each coefficient (exact for a cubic), plus rounding; the estimate moves
// by no more than that times sqrt 2 / 0.6745.  Scaling by a power of two
// scales it exactly.
TEST(NoiseSigma, BackgroundAndScale) {
  const Vector noise = Gaussian(77).vector(1501, 2.0);
  Vector with_background = noise;
  for (std::size_t i = 0; i < noise.size(); ++i) {
    const double t = static_cast<double>(i) / 1500.0;
    with_background[i] += 5000.0 - 3000.0 * t + 1200.0 * t * t - 800.0 * t * t * t;
  }
  // Largest |b|, |b'|, |b''| / 2, |b'''| / 6 per sample over t in [0, 1].
  const double per_sample[4] = {5000.0, (3000.0 + 2400.0 + 2400.0) / 1500.0,
                                (1200.0 + 2400.0) / (1500.0 * 1500.0), 800.0 / std::pow(1500.0, 3)};
  double shift = 16.0 * kEps * 5000.0;
  for (int k = 0; k < 4; ++k) shift += static_cast<double>(std::fabs(moment(k))) * per_sample[k];
  const double alone = sigma_of(noise);
  EXPECT_NEAR(sigma_of(with_background), alone, shift * 1.4142135623730951 / 0.6745);
  Vector scaled = noise;
  for (double &v : scaled) v *= 0x1p-30;
  EXPECT_EQ(sigma_of(scaled), alone * 0x1p-30);
}

// Eight samples give one coefficient; windows holding a non-finite sample
// are skipped; a constant spectrum reads as the filter's zeroth moment
// times the constant, zero for zeros; no finite window gives NaN.
TEST(NoiseSigma, EdgeInputs) {
  const Vector eight = {1.0, -2.0, 3.5, 0.25, 8.0, -1.0, 2.0, 4.0};
  double w = 0.0;
  for (int l = 0; l < 8; ++l) w += dv1[l] * eight[7 - l];
  EXPECT_EQ(sigma_of(eight), (std::fabs(w) * 1.4142135623730951) / 0.6745);

  Vector x = Gaussian(5).vector(1501, 1.0);
  const double clean_sigma = sigma_of(x);
  x[700] = std::numeric_limits<double>::quiet_NaN();
  x[100] = std::numeric_limits<double>::infinity();
  const double with_gaps = sigma_of(x);
  EXPECT_TRUE(std::isfinite(with_gaps));
  EXPECT_NEAR(with_gaps, clean_sigma, 0.02 * clean_sigma);

  EXPECT_EQ(sigma_of(Vector(1501, 0.0)), 0.0);
  const double constant = sigma_of(Vector(1501, 42.0));
  const double expected = static_cast<double>(std::fabs(moment(0))) * 42.0 * 1.4142135623730951 / 0.6745;
  EXPECT_NEAR(constant, expected, 16.0 * kEps * 42.0 * 1.4142135623730951 / 0.6745);
  Vector holes(20, 1.0);
  for (std::size_t i = 0; i < holes.size(); i += 7) holes[i] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(sigma_of(holes)));
}

TEST(NoiseSigma, ErrorStatuses) {
  const Vector x(10, 1.0);
  double sigma = -1.0;
  EXPECT_EQ(raman_denoise_noise_sigma(nullptr, 10, &sigma), RAMAN_DENOISE_ERROR_NULL_POINTER);
  EXPECT_EQ(raman_denoise_noise_sigma(x.data(), 10, nullptr), RAMAN_DENOISE_ERROR_NULL_POINTER);
  EXPECT_EQ(raman_denoise_noise_sigma(x.data(), 7, &sigma), RAMAN_DENOISE_ERROR_TOO_SHORT);
  EXPECT_EQ(raman_denoise_noise_sigma(x.data(), std::numeric_limits<std::int64_t>::max(), &sigma),
            RAMAN_DENOISE_ERROR_TOO_LONG);
  EXPECT_EQ(sigma, -1.0);
}

}  // namespace
