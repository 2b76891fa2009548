// Building blocks shared by the MODWT analysis and synthesis of every length:
// the coefficient-matrix layout, the index of the upsampled filter spectrum
// and the per-level products in the frequency domain.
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

// matrix(row, n) = Re spectrum[n] for n = 0..count-1: the imaginary parts of
// an inverse transform of a real signal's products are rounding noise.
inline void store_real_parts(CoefficientMatrix<real_T> matrix, int32_T row, int32_T count,
                             const creal_T *spectrum) {
  for (int32_T n = 0; n < count; ++n) matrix(row, n) = spectrum[n].re;
}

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

// Upsampling a filter by 2^(level-1) (inserting zeros between its taps)
// turns its period-P spectrum F[k] into F[(k * 2^(level-1)) mod P], so the
// upsampled responses are read from the stored spectrum and never built.
// The stride 2^(level-1) mod P is found once per level; the index of k + 1
// is that of k plus the stride, less P once it reaches P.  This is exactly
// (k * 2^(level-1)) mod P, for every level and period, without a division
// per value.
class UpsampledIndex {
 public:
  UpsampledIndex(int32_T level, int32_T period) : stride_(upsampling_stride(level, period)), period_(period) {}
  // The index of k + 1 from that of k.
  int32_T next(int32_T m) const {
    m += stride_;
    return m >= period_ ? m - period_ : m;
  }

 private:
  int32_T stride_;
  int32_T period_;
};

// (p + qi)(r + si) = (pr - qs) + (ps + qr)i, each product rounded on its own.
inline creal_T times(creal_T filter, creal_T value) {
  return {filter.re * value.re - filter.im * value.im, filter.re * value.im + filter.im * value.re};
}

// conj(p + qi)(r + si) = (pr + qs) + (ps - qr)i.
inline creal_T conj_times(creal_T filter, creal_T value) {
  return {filter.re * value.re + filter.im * value.im, filter.re * value.im - filter.im * value.re};
}

// One analysis level in the frequency domain.  From the previous level's
// scaling spectrum A = V: detail W[k] = H[m] A[k] and scaling V[k] = G[m] A[k],
// m the upsampled index of this level; V is updated in place (each value is
// read before it is replaced).  The filters are not conjugated: this is
// circular convolution with the upsampled filters.
inline void analysis_level(const creal_T *G, const creal_T *H, creal_T *V, creal_T *W, int32_T count,
                           const UpsampledIndex &upsampled) {
  int32_T m = 0;
  for (int32_T k = 0; k < count; ++k) {
    const creal_T a = V[k];
    W[k] = times(H[m], a);
    V[k] = times(G[m], a);
    m = upsampled.next(m);
  }
}

// One synthesis level in the frequency domain, the adjoint of the analysis:
// Vs[k] <- conj(G[m]) Vs[k] + conj(H[m]) Ws[k], the two products formed in
// full and then added part by part.
inline void synthesis_level(const creal_T *G, const creal_T *H, creal_T *Vs, const creal_T *Ws,
                            int32_T count, const UpsampledIndex &upsampled) {
  int32_T m = 0;
  for (int32_T k = 0; k < count; ++k) {
    const creal_T smooth = conj_times(G[m], Vs[k]);
    const creal_T detail = conj_times(H[m], Ws[k]);
    Vs[k] = {smooth.re + detail.re, smooth.im + detail.im};
    m = upsampled.next(m);
  }
}

}  // namespace wsj
