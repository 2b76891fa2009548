// Noise estimate of a spectrum: median absolute deviation of the finest
// wavelet level.
//
// The MODWT level-1 detail of white noise of standard deviation sigma has
// standard deviation sigma / sqrt 2 (the MODWT wavelet filter is the
// orthonormal one divided by sqrt 2), and median |w| / 0.6745 estimates the
// standard deviation of Gaussian w.  Hence sigma = (median |w| * sqrt 2) /
// 0.6745, the form the pipeline's level thresholds use.  Only coefficients
// whose filter lies inside the spectrum are taken: the periodic transform
// wraps the last samples onto the first, which a sloping background turns
// into large spurious coefficients.  Narrow bands and spikes add large
// coefficients that lift the median; so the coefficients beyond 4 noise
// standard deviations (|w| > 4 sigma / sqrt 2, which pure noise reaches
// once in 16,000) are set aside and the median taken again, twice.
#include "despike/noise_sigma.h"

#include <cmath>
#include <limits>

#include "despike/robust_scale.h"
#include "despike/work_memory.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/status.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj::despike {
namespace {

constexpr int kTaps = 8;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kMadToSigma = 0.6745;  // median |w| / sigma_w for Gaussian w
constexpr double kOutlier = 4.0;        // in standard deviations of w
constexpr int kRefinements = 2;

double sigma_from_median(double v[], std::int64_t m) {
  return (median_in_place(v, m) * kSqrt2) / kMadToSigma;
}

}  // namespace

double finest_detail_at(const double x[], std::int64_t t) {
  double w = 0.0;
  for (int l = 0; l < kTaps; ++l) w += dv1[l] * x[t - l];
  return w;
}

double finest_level_sigma(const double x[], std::int64_t n, double work[]) {
  std::int64_t m = 0;
  std::int64_t finite_run = 0;  // consecutive finite samples ending at t
  for (std::int64_t t = 0; t < n; ++t) {
    finite_run = std::isfinite(x[t]) ? finite_run + 1 : 0;
    if (finite_run < kTaps) continue;
    work[m++] = std::fabs(finest_detail_at(x, t));
  }
  if (m == 0) return std::numeric_limits<double>::quiet_NaN();
  double sigma = sigma_from_median(work, m);
  for (int pass = 0; pass < kRefinements; ++pass) {
    const double limit = kOutlier * (sigma / kSqrt2);
    std::int64_t kept = 0;
    for (std::int64_t k = 0; k < m; ++k) {
      if (work[k] <= limit) work[kept++] = work[k];
    }
    if (kept == 0) break;
    m = kept;
    sigma = sigma_from_median(work, m);
  }
  return sigma;
}

}  // namespace wsj::despike

using namespace wsj::despike;

extern "C" int raman_denoise_noise_sigma(const double *x, int64_t n, double *sigma) {
  if (x == nullptr || sigma == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (n < RAMAN_DENOISE_NOISE_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  if (!addressable(n, sizeof(double))) return RAMAN_DENOISE_ERROR_TOO_LONG;
  Block<double> work(n);
  if (!work) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  *sigma = finest_level_sigma(x, n, work.get());
  return RAMAN_DENOISE_OK;
}
