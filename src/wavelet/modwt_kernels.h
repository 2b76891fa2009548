// Building blocks shared by the MODWT analysis and synthesis of every length:
// the coefficient-matrix layout and the stride of the upsampled filter
// spectrum.  The per-level products in the frequency domain are formed by
// the inverse transforms as they read them (fft/filter_products.h).
#pragma once

#include <cstdint>

#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// A MODWT coefficient matrix of `rows` = J + 1 rows, stored column by column:
// one column per sample, rows 0..J-1 the detail levels 1..J, row J the
// scaling coefficients.
template <typename Value>
struct CoefficientMatrix {
  Value *data;
  int32_T rows;
  Value &operator()(int32_T row, int32_T sample) const { return data[row + rows * sample]; }
};

// out[n] = matrix(row, n) for n = 0..count-1.
template <typename Value>
void copy_row(CoefficientMatrix<Value> matrix, int32_T row, int32_T count, real_T *out) {
  for (int32_T n = 0; n < count; ++n) out[n] = matrix(row, n);
}

// matrix(row, n) = in[n] for n = 0..count-1.
inline void store_row(CoefficientMatrix<real_T> matrix, int32_T row, int32_T count,
                      const real_T *in) {
  for (int32_T n = 0; n < count; ++n) matrix(row, n) = in[n];
}

// Upsampling a filter by 2^(level-1) (inserting zeros between its taps)
// turns its period-P spectrum F[k] into F[(k * 2^(level-1)) mod P], so the
// upsampled responses are read from the stored spectrum and never built;
// the transforms read value k at index (k * stride) mod P with the stride
// below (fft/filter_products.h).
//
// 2^(level-1) mod period (period >= 1; a level below 1 counts as 1), by
// binary exponentiation: one modular product per bit of level - 1 and one
// squaring between bits, so at most 61 products for any 32-bit level.  (A
// doubling per level would make the synthesis of R rows, which visits levels
// R - 1 down to 1, cost R^2 / 2 steps.)  The products stay below 2^62.
// `steps`, when given, receives the number of modular products formed.
inline int32_T upsampling_stride(int32_T level, int32_T period, int32_T *steps = nullptr) {
  const int64_t p = period;
  uint32_t exponent = level > 1 ? static_cast<uint32_t>(level - 1) : 0;
  int64_t stride = 1 % p;
  int64_t power = 2 % p;  // 2^(2^i) mod p for the bit i being looked at
  int32_T products = 0;
  while (exponent != 0) {
    if ((exponent & 1) != 0) {
      stride = stride * power % p;
      ++products;
    }
    exponent >>= 1;
    if (exponent != 0) {
      power = power * power % p;
      ++products;
    }
  }
  if (steps != nullptr) *steps = products;
  return static_cast<int32_T>(stride);
}

}  // namespace wsj
