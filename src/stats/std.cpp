// Sample standard deviation as a scaled Euclidean norm of the absolute
// deviations from the mean, divided by sqrt(n - 1).
#include <cmath>

#include "wavelet_smooth_jni/stats.h"

namespace {
constexpr int kSpectrumLength = 1501;
constexpr real_T kSqrtDivisor = 38.72983346207417;  // the double nearest sqrt(1500)
constexpr real_T kInitialScale = 3.312168642111238e-170;  // 2^-563
static_assert(kInitialScale == 0x1p-563);
}  // namespace

extern "C" {

// Sum from the first element to the last.
real_T combineVectorElements(const real_T x[1501]) {
  real_T s = x[0];
  for (int k = 1; k < kSpectrumLength; ++k) s += x[k];
  return s;
}

// Euclidean norm by a running scale and a sum of squares relative to it:
// no square of a large or tiny element is ever formed, so nothing overflows
// or underflows before the final product.
real_T xnrm2(const real_T x[1501]) {
  real_T scale = kInitialScale;
  real_T sum = 0.0;
  for (int k = 0; k < kSpectrumLength; ++k) {
    const real_T a = std::fabs(x[k]);
    if (a > scale) {
      const real_T t = scale / a;
      sum = t * (sum * t) + 1.0;
      scale = a;
    } else {
      const real_T t = a / scale;  // a NaN element lands here and spreads
      sum += t * t;
    }
  }
  return scale * std::sqrt(sum);
}

real_T b_std(const real_T x[1501]) {
  const real_T mean = combineVectorElements(x) / 1501.0;
  real_T deviation[kSpectrumLength];
  for (int k = 0; k < kSpectrumLength; ++k) deviation[k] = std::fabs(x[k] - mean);
  return xnrm2(deviation) / kSqrtDivisor;
}

}  // extern "C"
