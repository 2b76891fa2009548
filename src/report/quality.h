// The quality figures of 1.2 (raman_denoise_quality) of one spectrum, for
// callers that keep their own work memory (raman_denoise_assess allocates
// its own per call).
#pragma once

#include <cstdint>

#include "wavelet_smooth_jni/report.h"

namespace wsj::report {

// Doubles of work memory per sample.
inline constexpr std::int64_t kQualityWorkPerSample = 7;

// What the caller knows of how the spectrum was made.
struct QualityContext {
  std::int64_t spikes_removed;  // >= 0
  int peak_weight_safeguard;    // -1, 0 or 1
  double narrowest_band;        // 0: not despiked, or not known
};

// raman_denoise_assess on checked arguments (n >= RAMAN_DENOISE_ASSESS_MIN_SAMPLES):
// the same bits.  work holds kQualityWorkPerSample n values.
void assess_quality(const double in[], const double out[], std::int64_t n, const QualityContext &context,
                    double work[], raman_denoise_quality *quality);

}  // namespace wsj::report
