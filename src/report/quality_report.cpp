// The quality report of one spectrum and its entry point.
//
// Peak signal-to-noise of a spectrum: (largest finite sample - median finite
// sample) / finest-level sigma.  The median stands for the background level
// (most samples of a Raman spectrum are background), so a sloping background
// adds to the peak; the figure compares a spectrum before and after
// denoising rather than spectra of different samples.
#include "report/quality_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "despike/noise_sigma.h"
#include "despike/robust_scale.h"
#include "despike/work_memory.h"
#include "wavelet_smooth_jni/report.h"
#include "wavelet_smooth_jni/status.h"

namespace wsj::report {
namespace {

using despike::finest_level_sigma;
using despike::median_in_place;

// largest - median over the finite samples of x; NaN if none.  work: n.
double peak_signal(const double x[], std::int64_t n, double work[]) {
  std::int64_t m = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    if (std::isfinite(x[i])) work[m++] = x[i];
  }
  if (m == 0) return std::numeric_limits<double>::quiet_NaN();
  const double largest = *std::max_element(work, work + m);
  return largest - median_in_place(work, m);
}

// signal / sigma, where zero noise gives +Inf for a positive signal and 0
// for none.
double signal_to_noise(double signal, double sigma) {
  if (sigma == 0.0) return signal > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
  return signal / sigma;
}

bool holds_nan(const double x[], std::int64_t n) {
  return std::any_of(x, x + n, [](double v) { return std::isnan(v); });
}

}  // namespace

void fill_report(const double in[], const double out[], std::int64_t n, std::int64_t spikes_removed,
                 int peak_weight_safeguard, double work[], raman_denoise_report *report) {
  raman_denoise_report r{};
  r.noise_sigma = finest_level_sigma(in, n, work);
  r.peak_snr_before = signal_to_noise(peak_signal(in, n, work), r.noise_sigma);
  r.output_noise_sigma = finest_level_sigma(out, n, work);
  r.peak_snr_after = signal_to_noise(peak_signal(out, n, work), r.output_noise_sigma);
  r.spikes_removed = spikes_removed;
  r.negative_samples = std::count_if(out, out + n, [](double v) { return v < 0.0; });
  r.peak_weight_safeguard = peak_weight_safeguard;
  r.has_nan = holds_nan(in, n) || holds_nan(out, n) ? 1 : 0;
  *report = r;
}

}  // namespace wsj::report

using wsj::despike::addressable;
using wsj::despike::Block;
using wsj::report::fill_report;

extern "C" int raman_denoise_quality_report(const double *in, const double *out, int64_t n,
                                            int64_t spikes_removed, int peak_weight_safeguard,
                                            raman_denoise_report *report) {
  if (in == nullptr || out == nullptr || report == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (n < RAMAN_DENOISE_NOISE_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  if (spikes_removed < 0 || peak_weight_safeguard < -1 || peak_weight_safeguard > 1) {
    return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  }
  if (!addressable(n, sizeof(double))) return RAMAN_DENOISE_ERROR_TOO_LONG;
  Block<double> work(n);
  if (!work) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  fill_report(in, out, n, spikes_removed, peak_weight_safeguard, work.get(), report);
  return RAMAN_DENOISE_OK;
}
