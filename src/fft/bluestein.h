// Pieces of Bluestein's algorithm shared by the fixed-length and run-time
// transforms.
#pragma once

#include <cstdint>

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
// power of two not below 2n - 1, found by bisection on the exponent p of
// M = 2^p (the lower end keeps 2^p < 2n, the upper end 2^p >= 2n).  Valid
// for 2n - 1 <= 2^30.
constexpr int32_T bluestein_length(int32_T n) {
  const int64_t target = 2 * static_cast<int64_t>(n) - 1;
  int32_T low = 0;
  int32_T high = 31;
  while (high - low > 1) {
    const int32_T p = (low + high) / 2;
    const int64_t power = int64_t{1} << p;
    if (power == target) return static_cast<int32_T>(power);
    if (power < target + 1) {
      low = p;
    } else {
      high = p;
    }
  }
  return static_cast<int32_T>(int64_t{1} << high);
}

}  // namespace wsj
