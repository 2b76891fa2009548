/*
 * Wavelet transforms (MODWT, symlet-4), wavelet denoising and soft
 * thresholding.
 */
#ifndef WAVELET_SMOOTH_JNI_WAVELET_H
#define WAVELET_SMOOTH_JNI_WAVELET_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Thread safety: every function here is re-entrant.  wthresh and b_wthresh
 * work in their argument; the others take a work block (about 200 KB) from
 * a pool for the length of the call and give it back, so concurrent calls
 * never share storage and steady use allocates nothing (the pool keeps at
 * most 64 blocks).  If no memory can be had for a block the process is
 * aborted, as for the dynamic arrays. */

/* Symlet-4 MODWT filters (scaling g, wavelet h), tap 0 first. */
extern WSJ_API const real_T dv0[8];
extern WSJ_API const real_T dv1[8];

/* MODWT coefficient matrices are (J + 1) rows x N columns, column-major:
 * element (row r, sample n) at r + (J + 1) * n; rows 0..J-1 are detail
 * levels 1..J, row J the level-J scaling coefficients. */
WSJ_API void modwt(const real_T x[1501], real_T w[16511]);   /* J = 10 */
WSJ_API void b_modwt(const real_T x[1501], real_T w[7505]);  /* J = 4 */
WSJ_API void imodwt(const real_T w[16511], real_T x[1501]);
WSJ_API void b_imodwt(const real_T w[7505], real_T x[1501]);

/* 10-level universal-threshold soft denoising of a spectrum. */
WSJ_API void wden(const real_T x[1501], real_T xd[1501]);
/* Soft threshold in place: v -> sign(v) * max(|v| - t, 0), formed as
 * ((d + |d|) * 0.5) * sign(v) with d = |v| - t, so a negative value shrunk to
 * nothing becomes -0.0 and zero (either sign) becomes +0.0.  b_wthresh
 * processes the first x_size[1] values (none if x_size[1] < 1). */
WSJ_API void wthresh(real_T x[1501], real_T t);
WSJ_API void b_wthresh(real_T x_data[], const int32_T x_size[2], real_T t);

/* 4-level MODWT of a vector of run-time length N (1..1501), periodic;
 * w_data receives 5 * N values, w_size = {5, N}.  N is the larger dimension
 * of x, whose values are read in storage order (a row and a column give the
 * same result).  A vector shorter than the 8-tap filter is repeated to
 * N * (9 - N) samples first; the result is the circular MODWT of period N.
 * An x without elements (any dimension 0), or N > 1501 (beyond the work
 * storage), writes w_size = {5, 0} and nothing else.
 *
 * c_imodwt reads an {R, N} matrix (R - 1 detail levels, last row the scaling
 * row) and writes N values, x_size = {1, N}; R = 1 returns that row.  N is
 * not bounded by 1501: a working length beyond it runs in a heap block of
 * its own.  The cost grows linearly with R.  R < 1 or N < 1 writes
 * x_size = {1, 0} and nothing else. */
WSJ_API void c_modwt(const DynArray_real_T *x, real_T w_data[], int32_T w_size[2]);
WSJ_API void c_imodwt(const DynArray_real_T *w, real_T x_data[], int32_T x_size[2]);

#ifdef __cplusplus
}
#endif

#endif
