/*
 * Savitzky-Golay smoothing (frame 9, order 2) of a 1501-sample column.
 *
 * Thread safety: every function here is re-entrant; each works in its
 * arguments and on the stack.
 */
#ifndef WAVELET_SMOOTH_JNI_FILTER_H
#define WAVELET_SMOOTH_JNI_FILTER_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 9-point quadratic Savitzky-Golay smoothing of a 1501-sample column, with
 * the first and last full windows evaluated at the edge samples;
 * y_size = {1501, 1}. */
WSJ_API void SavitzkyGolayFilterColumns(const real_T x[1501], real_T y[1501], int32_T y_size[2]);
/* The interior 9-tap FIR with zero initial state; y_size = {1501, 1}. */
WSJ_API void filter(const real_T x[1501], real_T y[1501], int32_T y_size[2]);
/* Edge windows: w holds the 9 samples in reverse order; set y[0..3] and
 * y[1497..1500] respectively. */
WSJ_API void xgemm(const real_T w[9], real_T y[1501]);
WSJ_API void b_xgemm(const real_T w[9], real_T y[1501]);
/* Row <-> column copies of 1501 samples.  permute: y_size = {1501, 1}.
 * ipermute resizes out (a two-dimensional array created by the caller):
 * order {2, 1} gives 1 x 1501 and copies all 1501 samples.  Any other order
 * is taken as the identity {1, 2}: out takes x_size and receives as many
 * samples as x_size holds, at most 1501 (none if a size is negative). */
WSJ_API void permute(const real_T x[1501], real_T y[1501], int32_T y_size[2]);
WSJ_API void ipermute(const real_T x[1501], const int32_T x_size[2], const int32_T order[2],
                      DynArray_real_T *out);

#ifdef __cplusplus
}
#endif

#endif
