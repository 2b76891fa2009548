// Level-dependent soft thresholding of MODWT detail rows.
#include "wavelet/shrink.h"

#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {

namespace {
constexpr real_T kSqrt2 = 1.4142135623730951;  // the double nearest sqrt 2
constexpr real_T kMadToSigma = 0.6745;         // median |N(0, 1)|: median absolute value -> sigma
}  // namespace

real_T level_threshold(real_T median_magnitude, real_T level_factor, real_T log_length) {
  const real_T sigma = (median_magnitude * kSqrt2) / kMadToSigma;
  real_T threshold = ((sigma * (sigma + sigma)) / level_factor) * log_length;
  c_sqrt(&threshold);
  return threshold;
}

void shrink_details(CoefficientMatrix<real_T> w, int32_T levels, int32_T n, real_T log_length,
                    ShrinkWork &work) {
  const int32_T row_size[2] = {1, n};
  int32_T magnitude_size[2];
  real_T level_factor = 1.0;
  for (int32_T level = 1; level <= levels; ++level) {
    const int32_T row = level - 1;
    copy_row(w, row, n, work.details);
    // Noise scale of the level from its median absolute coefficient.
    c_abs(work.details, row_size, work.magnitudes, magnitude_size);
    const real_T median_magnitude = b_median(work.magnitudes, magnitude_size);
    level_factor = level_factor + level_factor;
    b_wthresh(work.details, row_size, level_threshold(median_magnitude, level_factor, log_length));
    store_row(w, row, n, work.details);
  }
}

}  // namespace wsj
