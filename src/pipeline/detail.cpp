// Detail stage: 4-level wavelet shrinkage of the baseline-free signal with a
// soft threshold per level from that level's own noise estimate.
#include "pipeline/stages.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {
void threshold_details(const real_T s[kSamples], real_T coefficients[kCoefficients],
                       real_T d[kSamples]) {
  auto at = [&](int32_T row, int32_T n) -> real_T & { return coefficients[row + kRows * n]; };

  b_modwt(s, coefficients);
  real_T level_factor = 1.0;
  for (int32_T level = 1; level <= kLevels; ++level) {
    const int32_T row = level - 1;
    real_T details[kSamples];
    real_T magnitudes[kSamples];
    for (int32_T n = 0; n < kSamples; ++n) details[n] = at(row, n);

    // Noise scale from the median absolute coefficient; the threshold falls
    // by sqrt 2 from one level to the next.
    b_abs(details, magnitudes);
    const real_T level_median = median(magnitudes);
    level_factor += level_factor;
    const real_T threshold = detail_threshold(level_median, level_factor);

    for (int32_T n = 0; n < kSamples; ++n) details[n] = at(row, n);
    wthresh(details, threshold);
    for (int32_T n = 0; n < kSamples; ++n) at(row, n) = details[n];
  }
  // The scaling row stays as it is.
  b_imodwt(coefficients, d);
}

}  // namespace wsj
