// Pieces of Bluestein's algorithm shared by the fixed-length and run-time
// transforms.
#pragma once

#include "wavelet_smooth_jni/types.h"

namespace wsj {

// The double pi with the sign that selects the chirp's direction: the
// forward chirp is built with -pi, the inverse chirp with +pi.
constexpr real_T kForwardChirpPi = -3.141592653589793;
constexpr real_T kInverseChirpPi = 3.141592653589793;

// Chirp of 2n - 1 values, w[n - 1 + m] = exp(-i * theta(m)) with
// theta(m) = (r * signed_pi) / n and r = m^2 mod 2n, for m = -(n-1)..n-1.
// n >= 1; w holds 2n - 1 elements.
void fill_chirp(int32_T n, real_T signed_pi, creal_T *w);

// Convolution length of a Bluestein transform of length n >= 2: the smallest
// power of two not below 2n - 1, found by bisection on the exponent.  Valid
// for 2n - 1 <= 2^30.
int32_T bluestein_length(int32_T n);

// Division of an inverse transform's output by its length with zero
// components forced to +0.0: a component that is exactly zero is not divided
// (which would keep its sign).
inline creal_T divide_keeping_positive_zero(const creal_T &z, real_T length) {
  if (z.im == 0.0) return {z.re / length, 0.0};
  if (z.re == 0.0) return {0.0, z.im / length};
  return {z.re / length, z.im / length};
}

}  // namespace wsj
