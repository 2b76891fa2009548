// Householder reflectors: generation (xzlarfg) and application (xzlarf).
#include <cmath>

#include "linalg/column_major.h"
#include "wavelet_smooth_jni/linalg.h"
#include "wavelet_smooth_jni/runtime.h"

using wsj::at;

namespace {

// 2^-970: below this |beta| the reflector tail 1/(alpha - beta) would
// overflow, so the data are first scaled up by its reciprocal 2^970.  Both
// are powers of two, so the scaling itself is exact.
constexpr real_T kSafeMinimum = 1.0020841800044864e-292;
constexpr real_T kSafeMinimumInverse = 9.9792015476736e291;
constexpr real_T kSqrt2 = 1.4142135623730951;  // the double nearest sqrt(2)

// sqrt(a^2 + b^2) without overflow: the larger magnitude is factored out.
real_T hypotenuse(real_T u, real_T v) {
  const real_T a = std::fabs(u);
  const real_T b = std::fabs(v);
  if (a < b) {
    const real_T ratio = a / b;
    return b * std::sqrt(ratio * ratio + 1.0);
  }
  if (a > b) {
    const real_T ratio = b / a;
    return a * std::sqrt(ratio * ratio + 1.0);
  }
  if (rtIsNaN(b)) return rtNaN;
  return a * kSqrt2;
}

// beta = -sign(alpha) * ||(alpha, tail)||, with alpha = 0 counting as
// positive so that beta is never +0 for a non-zero tail.
real_T reflected_alpha(real_T alpha, real_T tail_norm) {
  const real_T h = hypotenuse(alpha, tail_norm);
  return alpha < 0.0 ? h : -h;
}

void scale_tail(int32_T count, real_T x_data[], int32_T ix0, real_T factor) {
  for (int32_T k = 0; k < count; ++k) at(x_data, ix0 + k) = at(x_data, ix0 + k) * factor;
}

}  // namespace

extern "C" {

// Generates H = I - tau v v^T with H (alpha, x)^T = (beta, 0, ..., 0)^T and
// v = (1, v_2, ..., v_n).  On return *alpha1 holds beta and the n - 1
// elements at x(px) hold v_2 ... v_n.  tau = 0 (H = I) when there is no
// tail or the tail is zero.
real_T xzlarfg(int32_T n, real_T *alpha1, real_T x_data[], int32_T ix0) {
  if (n <= 0) return 0.0;
  const int32_T tail = n - 1;
  real_T tail_norm = b_xnrm2(tail, x_data, ix0);
  if (tail_norm == 0.0) return 0.0;
  real_T beta = reflected_alpha(*alpha1, tail_norm);

  // Tiny beta: scale everything up until it is safe, then start over.
  int32_T passes = 0;
  if (std::fabs(beta) < kSafeMinimum) {
    do {
      ++passes;
      scale_tail(tail, x_data, ix0, kSafeMinimumInverse);
      beta = beta * kSafeMinimumInverse;
      *alpha1 = *alpha1 * kSafeMinimumInverse;
    } while (std::fabs(beta) < kSafeMinimum);
    tail_norm = b_xnrm2(tail, x_data, ix0);
    beta = reflected_alpha(*alpha1, tail_norm);
  }

  // Reflector factor and the normalised tail of v.
  const real_T tau = (beta - *alpha1) / beta;
  scale_tail(tail, x_data, ix0, 1.0 / (*alpha1 - beta));

  // Undo the scaling on beta only (tau and v are scale-free).
  for (int32_T k = 0; k < passes; ++k) beta = beta * kSafeMinimum;
  *alpha1 = beta;
  return tau;
}

// Applies H = I - tau v v^T from the left to the m x n block of C at pc
// (leading dimension ldc); v starts at pv in the same array with v(1) = 1.
// Trailing zeros of v and trailing columns that are zero where v is not
// are cut off first: they would contribute nothing.
void xzlarf(int32_T m, int32_T n, int32_T iv0, real_T tau, real_T C_data[], int32_T ic0,
            int32_T ldc, real_T work[]) {
  if (tau == 0.0) return;

  // Last non-zero element of v.
  int32_T rows = m;
  while (rows > 0 && at(C_data, iv0 + rows - 1) == 0.0) --rows;

  // Last column of the block with a non-zero among those rows.
  auto column_is_zero = [&](int32_T col) {
    const int32_T top = ic0 + (col - 1) * ldc;
    for (int32_T i = 0; i < rows; ++i) {
      if (at(C_data, top + i) != 0.0) return false;
    }
    return true;
  };
  int32_T cols = n;
  while (cols > 0 && column_is_zero(cols)) --cols;

  // C = C - tau v (C^T v)^T on the trimmed block.
  if (rows >= 1) {
    xgemv(rows, cols, C_data, ic0, ldc, C_data, iv0, work);
    xgerc(rows, cols, -tau, iv0, work, C_data, ic0, ldc);
  }
}

}  // extern "C"
