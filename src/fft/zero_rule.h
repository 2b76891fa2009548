// Division of an inverse Bluestein transform's output by its length, with
// exact zeros kept out of the division: a zero imaginary part, or a zero
// real part beside a non-zero imaginary one, becomes +0.0 (dividing it
// would keep its sign).  Written once for a scalar value and for W values
// held split (fft/vector_lanes.h); both give the same bits.
//
// Internal linkage (the vector kernel units include this, see
// fft/README.md).
#pragma once

#include "wavelet_smooth_jni/types.h"

namespace wsj {
namespace {

inline creal_T divide_keeping_positive_zero(const creal_T &z, real_T length) {
  if (z.im == 0.0) return {z.re / length, 0.0};
  if (z.re == 0.0) return {0.0, z.im / length};
  return {z.re / length, z.im / length};
}

// The same lane by lane, without branches: a lane's quotient is cleared
// (+0.0) where the scalar form returns 0.0.
template <class Z, class V>
inline __attribute__((always_inline)) Z divide_lanes_keeping_positive_zero(const Z &z, V length) {
  using Mask = decltype(z.re == z.re);
  const Mask zero_re = (Mask)(z.re == V{});
  const Mask zero_im = (Mask)(z.im == V{});
  return {(V)((Mask)(z.re / length) & ~(zero_re & ~zero_im)), (V)((Mask)(z.im / length) & ~zero_im)};
}

}  // namespace
}  // namespace wsj
