// Sample standard deviation as a scaled Euclidean norm of the absolute
// deviations from the mean, divided by sqrt(n - 1).
#include <cmath>

#include "runtime/scaled_norm.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/stats.h"

using wsj::kSpectrumLength;

extern "C" {

// Sum from the first element to the last.
real_T combineVectorElements(const real_T x[1501]) {
  real_T s = x[0];
  for (int32_T k = 1; k < kSpectrumLength; ++k) s += x[k];
  return s;
}

real_T xnrm2(const real_T x[1501]) { return wsj::scaled_norm(x, kSpectrumLength); }

real_T b_std(const real_T x[1501]) {
  const real_T mean = combineVectorElements(x) / static_cast<real_T>(kSpectrumLength);
  real_T deviation[kSpectrumLength];
  for (int32_T k = 0; k < kSpectrumLength; ++k) deviation[k] = std::fabs(x[k] - mean);
  // sqrt is correctly rounded: the double nearest sqrt(n - 1).
  return xnrm2(deviation) / std::sqrt(static_cast<real_T>(kSpectrumLength - 1));
}

}  // extern "C"
