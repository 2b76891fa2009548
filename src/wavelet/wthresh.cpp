// Soft thresholding of wavelet coefficients.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace {

using wsj::kSpectrumLength;

// sign(a): -1, +1, +0.0 for either zero, and a itself for a NaN.  Selected
// through bit masks rather than branches: the signs of wavelet coefficients
// follow no pattern a branch predictor could learn.
inline real_T sign_of(real_T a) {
  const auto bits = [](real_T v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  const auto mask = [](bool condition) { return uint64_t{0} - static_cast<uint64_t>(condition); };
  const uint64_t chosen = (bits(-1.0) & mask(a < 0.0)) | (bits(1.0) & mask(a > 0.0)) | (bits(a) & mask(a != a));
  real_T s = 0.0;
  std::memcpy(&s, &chosen, sizeof s);
  return s;
}

// x[i] <- sign(x[i]) * max(|x[i]| - t, 0) for i = 0..count-1.
//
// The shrunk magnitude is formed as (d + |d|) * 0.5 with d = |a| - t rather
// than through a comparison, and the sign is applied last: a negative value
// that is shrunk to nothing therefore ends as -0.0, a positive one as +0.0,
// and zero itself (of either sign) as +0.0.
void soft_threshold_one(real_T &x, real_T t) {
  const real_T a = x;
  const real_T excess = std::fabs(a) - t;
  const real_T magnitude = (excess + std::fabs(excess)) * 0.5;
  x = magnitude * sign_of(a);
}

// Two values at a time (SSE2 and NEON registers), the same operations on
// each lane: |a| by clearing the sign bit, the sign by bit masks.
typedef double f64x2 __attribute__((vector_size(16)));
typedef int64_t i64x2 __attribute__((vector_size(16)));

void soft_threshold(real_T *x, int32_T count, real_T t) {
  const i64x2 sign_bit = {INT64_MIN, INT64_MIN};
  const f64x2 threshold = {t, t};
  const f64x2 half = {0.5, 0.5};
  const f64x2 zero = {0.0, 0.0};
  const f64x2 one = {1.0, 1.0};
  const f64x2 minus_one = {-1.0, -1.0};
  int32_T i = 0;
  for (; i + 2 <= count; i += 2) {
    f64x2 a;
    std::memcpy(&a, x + i, sizeof a);
    const f64x2 excess = (f64x2)((i64x2)a & ~sign_bit) - threshold;
    const f64x2 magnitude = (excess + (f64x2)((i64x2)excess & ~sign_bit)) * half;
    const i64x2 sign = ((i64x2)minus_one & (i64x2)(a < zero)) | ((i64x2)one & (i64x2)(a > zero)) |
                       ((i64x2)a & (i64x2)(a != a));
    const f64x2 result = magnitude * (f64x2)sign;
    std::memcpy(x + i, &result, sizeof result);
  }
  for (; i < count; ++i) soft_threshold_one(x[i], t);
}

}  // namespace

extern "C" {

void wthresh(real_T x[kSpectrumLength], real_T t) { soft_threshold(x, kSpectrumLength, t); }

// A row vector: the column count x_size[1] is the number of values.
void b_wthresh(real_T x_data[], const int32_T x_size[2], real_T t) {
  soft_threshold(x_data, x_size[1], t);
}

}  // extern "C"
