// Level-1 and level-2 kernels of the Householder QR: scaled norm, largest
// magnitude, column exchange, transposed matrix-vector product and rank-one
// update.  Every loop runs in storage order with each product rounded before
// it is added, so results do not depend on the compiler or the CPU.
#include <cmath>

#include "linalg/column_major.h"
#include "runtime/scaled_norm.h"
#include "wavelet_smooth_jni/linalg.h"

using wsj::at;

extern "C" {

// Euclidean norm of x(px), ..., x(px + n - 1) by the running scale of
// runtime/scaled_norm.h; one element is its own magnitude.
real_T b_xnrm2(int32_T n, const real_T x_data[], int32_T ix0) {
  if (n < 1) return 0.0;
  if (n == 1) return std::fabs(at(x_data, ix0));
  return wsj::scaled_norm(&at(x_data, ix0), n);
}

// 1-based index, within the n elements from x(px), of the first element of
// largest magnitude.  Only a strictly larger magnitude takes over, so ties go
// to the first and a NaN neither wins nor is ever displaced.
int32_T ixamax(int32_T n, const real_T x[], int32_T ix0) {
  if (n < 2) return 1;
  int32_T best = 1;
  real_T largest = std::fabs(at(x, ix0));
  for (int32_T k = 2; k <= n; ++k) {
    const real_T magnitude = std::fabs(at(x, ix0 + k - 1));
    if (magnitude > largest) {
      best = k;
      largest = magnitude;
    }
  }
  return best;
}

// Exchanges x(px + k) and x(py + k) for k = 0 ... n - 1.
void xswap(int32_T n, real_T x_data[], int32_T ix0, int32_T iy0) {
  for (int32_T k = 0; k < n; ++k) {
    const real_T held = at(x_data, ix0 + k);
    at(x_data, ix0 + k) = at(x_data, iy0 + k);
    at(x_data, iy0 + k) = held;
  }
}

// y = A^T x for the m x n block of A starting at position pa (leading
// dimension lda); each column's inner product runs top to bottom.
void xgemv(int32_T m, int32_T n, const real_T A_data[], int32_T ia0, int32_T lda,
           const real_T x_data[], int32_T ix0, real_T y[]) {
  if (n == 0) return;
  for (int32_T j = 0; j < n; ++j) y[j] = 0.0;
  if (lda < 1) return;
  for (int32_T j = 0; j < n; ++j) {
    const int32_T column = ia0 + j * lda;
    real_T s = 0.0;
    for (int32_T i = 0; i < m; ++i) s = s + at(A_data, column + i) * at(x_data, ix0 + i);
    y[j] = s + y[j];
  }
}

// Rank-one update A(i, j) += (y[j] * alpha) * x(i) of the m x n block at pa.
// x is read from the same array as the block (the reflector stored beside
// it); the two never overlap.
void xgerc(int32_T m, int32_T n, real_T alpha1, int32_T ix0, const real_T y[], real_T A_data[],
           int32_T ia0, int32_T lda) {
  if (alpha1 == 0.0) return;
  for (int32_T j = 0; j < n; ++j) {
    if (y[j] == 0.0) continue;
    const real_T t = y[j] * alpha1;
    const int32_T column = ia0 + j * lda;
    for (int32_T i = 0; i < m; ++i) {
      at(A_data, column + i) = at(A_data, column + i) + t * at(A_data, ix0 + i);
    }
  }
}

}  // extern "C"
