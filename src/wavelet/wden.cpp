// Universal-threshold wavelet denoising of a 1501-sample spectrum.
#include "wavelet/modwt_kernels.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace {

using wsj::kSpectrumLength;

constexpr int32_T kLevels = 10;
constexpr real_T kSqrt2 = 1.4142135623730951;     // the double nearest sqrt(2)
constexpr real_T kMadScale = 0.6745;              // median |N(0,1)|, MAD -> sigma
constexpr real_T kLogLength = 7.313886831633462;  // ln 1501, fixed

// Soft threshold of one detail level of a 1501-sample MODWT, taken from the
// level's own coefficients:
//   sigma_j = sqrt(2) median(|w_j|) / 0.6745,
//   t_j     = sqrt(((sigma_j (sigma_j + sigma_j)) / 2^j) ln 1501),
// evaluated in exactly this order.  level_factor holds 2^j.
real_T level_threshold(const real_T row[1501], real_T level_factor) {
  real_T magnitudes[kSpectrumLength];
  b_abs(row, magnitudes);
  const real_T sigma = (median(magnitudes) * kSqrt2) / kMadScale;
  real_T threshold = ((sigma * (sigma + sigma)) / level_factor) * kLogLength;
  c_sqrt(&threshold);
  return threshold;
}

}  // namespace

extern "C" {

// xd = the 10-level MODWT of x with every detail level soft-thresholded by its
// own universal threshold and the scaling row left as it is.
void wden(const real_T x[1501], real_T xd[1501]) {
  static real_T w[(kLevels + 1) * kSpectrumLength];
  modwt(x, w);
  const wsj::CoefficientMatrix<real_T> coefficients{w, kLevels + 1};
  real_T level_factor = 1.0;
  for (int32_T level = 1; level <= kLevels; ++level) {
    real_T row[kSpectrumLength];
    wsj::copy_row(coefficients, level - 1, kSpectrumLength, row);
    level_factor = level_factor + level_factor;
    wthresh(row, level_threshold(row, level_factor));
    wsj::store_row(coefficients, level - 1, kSpectrumLength, row);
  }
  imodwt(w, xd);
}

}  // extern "C"
