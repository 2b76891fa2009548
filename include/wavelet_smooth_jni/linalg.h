/*
 * Polynomial baseline fitting: Vandermonde least squares through a
 * column-pivoted Householder QR factorisation.
 */
#ifndef WAVELET_SMOOTH_JNI_LINALG_H
#define WAVELET_SMOOTH_JNI_LINALG_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Least-squares cubic through n points (x_size = y_size = {1, n},
 * 0 <= n <= 1501); p[0] is the coefficient of x^3, p[3] the constant.
 * No points give p = 0; fewer than four give the basic solution (the
 * coefficients pivoted last stay 0); fewer than four distinct abscissae may
 * give non-finite coefficients (the solve ignores the rank).
 * n outside 0 ... 1501 is not supported: p = {0, 0, 0, 0} and nothing is
 * read.  x and y of different lengths give p = {0, 0, 0, 0} as well (y is
 * not read).
 * Re-entrant: the Vandermonde matrix and the right-hand side (about 60 KB,
 * the size of qrsolve's copies) are work storage on the caller's stack. */
WSJ_API void polyfit(const real_T x_data[], const int32_T x_size[2], const real_T y_data[],
                     const int32_T y_size[2], real_T p[4]);
/* n x 4 Vandermonde matrix, column-major, columns x^3, x^2, x, 1;
 * n = x_size[1], V_data holds at least 4 n doubles; V_size = {n, 4}.
 * A negative n gives the empty matrix {0, 4}. */
WSJ_API void vander(const real_T x_data[], const int32_T x_size[2], real_T V_data[],
                    int32_T V_size[2]);
/* Least-squares solution of A Y = B through pivoted QR (A is m x 4,
 * *B_size = m).  *rankA is the numerical rank of A (tolerance
 * |R(1,1)| max(m, 4) 2^-52); it does not shorten the solve.
 * Shapes other than m x 4 with 0 <= m <= 1501 and *B_size = m are not
 * supported: Y = {0, 0, 0, 0}, *rankA = 0, A and B unread.
 * Re-entrant: the copies of A and B (about 60 KB) are on the stack.  vander
 * and the QR kernels below work in their arguments only: re-entrant too. */
WSJ_API void qrsolve(const real_T A_data[], const int32_T A_size[2], const real_T B_data[],
                     const int32_T *B_size, real_T Y[4], int32_T *rankA);

/* Householder QR with column pivoting of an m x 4 column-major matrix
 * (*tau_size = min(m, 4); m <= 0 leaves A and tau untouched), and its
 * kernels.  Positions (ix0, iy0, ia0, ...) are 1-based: position p is array
 * element p - 1.  The kernels do not check their arguments; callers pass
 * consistent positions, sizes and leading dimensions. */
WSJ_API void xgeqp3(real_T A_data[], const int32_T A_size[2], real_T tau_data[],
                    int32_T *tau_size, int32_T jpvt[4]);
WSJ_API real_T xzlarfg(int32_T n, real_T *alpha1, real_T x_data[], int32_T ix0);
WSJ_API void xzlarf(int32_T m, int32_T n, int32_T iv0, real_T tau, real_T C_data[], int32_T ic0,
                    int32_T ldc, real_T work[]);
WSJ_API void xgemv(int32_T m, int32_T n, const real_T A_data[], int32_T ia0, int32_T lda,
                   const real_T x_data[], int32_T ix0, real_T y[]);
WSJ_API void xgerc(int32_T m, int32_T n, real_T alpha1, int32_T ix0, const real_T y[],
                   real_T A_data[], int32_T ia0, int32_T lda);
WSJ_API real_T b_xnrm2(int32_T n, const real_T x_data[], int32_T ix0);
WSJ_API void xswap(int32_T n, real_T x_data[], int32_T ix0, int32_T iy0);
WSJ_API int32_T ixamax(int32_T n, const real_T x[], int32_T ix0);

#ifdef __cplusplus
}
#endif

#endif
