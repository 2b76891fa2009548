// The quality figures of one spectrum and raman_denoise_assess:
//   noise            noise_estimate.h (three finest levels, correlated noise
//                    counted, at the spectrum's typical level);
//   peak height      the output above its clipped background (background.h);
//   removed          the robust spread of input - output;
//   distortion       the residual's structure beyond noise
//                    (residual_structure.h) in noise variances, and the
//                    warning above RAMAN_DENOISE_DISTORTION_LIMIT.
#include "report/quality.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "despike/robust_scale.h"
#include "despike/work_memory.h"
#include "report/background.h"
#include "report/noise_estimate.h"
#include "report/residual_structure.h"
#include "wavelet_smooth_jni/status.h"

namespace wsj::report {
namespace {

constexpr double kMadToSigma = 1.4826;  // sigma / median absolute deviation for Gaussian noise
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool all_finite(const double x[], std::int64_t n) {
  return std::all_of(x, x + n, [](double v) { return std::isfinite(v); });
}

bool holds_nan(const double x[], std::int64_t n) {
  return std::any_of(x, x + n, [](double v) { return std::isnan(v); });
}

// value / sigma, where zero noise gives +Inf for a positive value and 0 for
// none.
double in_noise_units(double value, double sigma) {
  if (sigma == 0.0) return value > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
  return value / sigma;
}

// The largest height of y above z.
double tallest_above(const double y[], const double z[], std::int64_t n) {
  double tallest = y[0] - z[0];
  for (std::int64_t i = 1; i < n; ++i) tallest = std::fmax(tallest, y[i] - z[i]);
  return tallest;
}

// 1.4826 median |r - median r|; work holds n values.
double robust_spread(const double r[], std::int64_t n, double work[]) {
  std::copy(r, r + n, work);
  const double centre = despike::median_in_place(work, n);
  for (std::int64_t i = 0; i < n; ++i) work[i] = std::fabs(r[i] - centre);
  return kMadToSigma * despike::median_in_place(work, n);
}

}  // namespace

void assess_quality(const double in[], const double out[], std::int64_t n, const QualityContext &context,
                    double work[], raman_denoise_quality *quality) {
  raman_denoise_quality q{};
  q.narrowest_band = context.narrowest_band;
  q.spikes_removed = context.spikes_removed;
  q.negative_samples = std::count_if(out, out + n, [](double v) { return v < 0.0; });
  q.peak_weight_safeguard = context.peak_weight_safeguard;
  q.has_nan = holds_nan(in, n) || holds_nan(out, n) ? 1 : 0;
  if (!all_finite(in, n) || !all_finite(out, n)) {
    q.noise_sigma = q.noise_correlation = q.peak_height = q.peak_snr_before = kNaN;
    q.removed_sigma = q.removed_to_noise = q.distortion = kNaN;
    *quality = q;
    return;
  }
  double *residual = work;
  double *background = work + n;
  double *scratch = work + 2 * n;  // 5 n

  const NoiseEstimate noise = estimate_noise(in, out, n, scratch);
  q.noise_sigma = noise.sigma;
  q.noise_correlation = noise.correlation;

  band_background(out, n, background, scratch);
  q.peak_height = tallest_above(out, background, n);
  q.peak_snr_before = in_noise_units(q.peak_height, noise.sigma);

  for (std::int64_t i = 0; i < n; ++i) residual[i] = in[i] - out[i];
  q.removed_sigma = robust_spread(residual, n, scratch);
  q.removed_to_noise = in_noise_units(q.removed_sigma, noise.sigma);

  const double structure = residual_structure(residual, n, scratch);
  q.distortion = in_noise_units(structure, noise.sigma * noise.sigma);
  q.distortion_warning = q.distortion > RAMAN_DENOISE_DISTORTION_LIMIT ? 1 : 0;
  *quality = q;
}

}  // namespace wsj::report

extern "C" int raman_denoise_assess(const double *in, const double *out, int64_t n,
                                    int64_t spikes_removed, int peak_weight_safeguard,
                                    raman_denoise_quality *quality) {
  using namespace wsj::report;
  if (in == nullptr || out == nullptr || quality == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (n < RAMAN_DENOISE_ASSESS_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  if (spikes_removed < 0 || peak_weight_safeguard < -1 || peak_weight_safeguard > 1) {
    return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  }
  if (!wsj::despike::addressable(n, kQualityWorkPerSample, sizeof(double))) {
    return RAMAN_DENOISE_ERROR_TOO_LONG;
  }
  wsj::despike::Block<double> work(kQualityWorkPerSample * n);
  if (!work) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  assess_quality(in, out, n, {spikes_removed, peak_weight_safeguard, 0.0}, work.get(), quality);
  return RAMAN_DENOISE_OK;
}
