// The Euclidean norm by a running scale, shared by the statistics and the
// QR kernels.
//
// The norm is formed as scale * sqrt(sum), where scale is the largest
// magnitude seen so far and sum the squares relative to it: no square of a
// large or tiny element is ever formed, so nothing overflows or underflows
// before the final product.  The scale starts at 2^-563, which keeps the
// squares of tiny elements away from underflow and those of huge ones away
// from overflow.  Elements are taken in storage order.
#pragma once

#include <cmath>

#include "wavelet_smooth_jni/types.h"

namespace wsj {

inline constexpr real_T kInitialNormScale = 0x1p-563;

// ||x[0..n-1]||_2 for n >= 1.  A NaN never becomes the scale but poisons the
// sum.
inline real_T scaled_norm(const real_T *x, int32_T n) {
  real_T scale = kInitialNormScale;
  real_T sum = 0.0;
  for (int32_T k = 0; k < n; ++k) {
    const real_T magnitude = std::fabs(x[k]);
    if (magnitude > scale) {
      // New largest element: rescale the partial sum to it.
      const real_T t = scale / magnitude;
      sum = t * (sum * t) + 1.0;
      scale = magnitude;
    } else {
      const real_T t = magnitude / scale;  // a NaN element lands here and spreads
      sum = sum + t * t;
    }
  }
  return scale * std::sqrt(sum);
}

}  // namespace wsj
