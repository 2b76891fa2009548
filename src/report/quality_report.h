// The quality report of one spectrum, for callers that keep their own work
// memory (raman_denoise_quality_report allocates its own per call).
#pragma once

#include <cstdint>

#include "wavelet_smooth_jni/report.h"

namespace wsj::report {

// raman_denoise_quality_report on checked arguments (n >= 8, spikes_removed
// >= 0, peak_weight_safeguard -1, 0 or 1): the same bits.  work holds n
// values.
void fill_report(const double in[], const double out[], std::int64_t n, std::int64_t spikes_removed,
                 int peak_weight_safeguard, double work[], raman_denoise_report *report);

}  // namespace wsj::report
