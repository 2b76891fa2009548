/*
 * Robust statistics: median and selection, histogram, standard deviation.
 *
 * Thread safety: every function here is re-entrant; each works in its
 * arguments, on the stack and in dynamic arrays of its own.
 */
#ifndef WAVELET_SMOOTH_JNI_STATS_H
#define WAVELET_SMOOTH_JNI_STATS_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Median of 1501 values (NaN if any is NaN); x is not changed. */
WSJ_API real_T median(const real_T x[1501]);
/* Median of a row of x_size[1] values (rows x columns copied); x unchanged.
 * The local copy holds 1501 values: an empty size (rows or columns below 1)
 * or more than 1501 values gives NaN without reading x_data. */
WSJ_API real_T b_median(const real_T x_data[], const int32_T x_size[2]);
/* Median of vlen values; v may be reordered.  The mean of the two middle
 * values for an even count.  vlen < 1 (no values) or vlen > 1501 (beyond
 * the local copy) gives NaN without touching v.  A working copy takes
 * v_size[0] * v_size[1] values, kept within vlen .. 1501. */
WSJ_API real_T vmedian(real_T v_data[], const int32_T v_size[2], int32_T vlen);
/* In-place selection of rank 751 of 1501 values (quickselect) or of rank k
 * of v(1..vlen) (b_quickselect).  On return v(b) = value, positions 1..b-1
 * hold the b-1 smallest values, ranks a..k all hold value; a <= k <= b
 * (ranks and positions count from 1).  A call that names no value (k > vlen,
 * k < 1 or vlen < 1) gives value NaN with a = b = 0 and leaves v untouched. */
WSJ_API void quickselect(real_T v[1501], real_T *value, int32_T *a, int32_T *b);
WSJ_API void b_quickselect(real_T v_data[], int32_T k, int32_T vlen, real_T *value, int32_T *a,
                           int32_T *b);
/* Positions of the smallest, middle and largest of three values. */
WSJ_API void sort3(int32_T i1, real_T v1, int32_T i2, real_T v2, int32_T i3, real_T v3,
                   int32_T *j1, int32_T *j2, int32_T *j3);

/* Histogram with automatic binning; counts (1 x nbins) and edges
 * (1 x (nbins + 1)) are created by the caller with emxInit_real_T(.., 2).
 * Whole numbers spanning at most 50 get one bin per integer, other data
 * Scott's rule with a tidy width; bins are half-open, the last one closed;
 * NaN and infinite samples are not counted; no finite sample gives edges
 * [0, 1] and one empty bin.
 * Where the rules leave no usable layout, the edges are [min, max] of the
 * finite samples, one bin holding all of them: data all equal to -2^52
 * (the integer rule then yields a single edge), constant data so large
 * that the half-integer edges overflow, and any layout asking for more
 * than 65536 bins (1501 samples give at most a few hundred; only
 * overflowing arithmetic could ask for more).  So at most 65537 edges are
 * ever allocated. */
WSJ_API void histcounts(const real_T x[1501], DynArray_real_T *counts, DynArray_real_T *edges);
/* Spacing of doubles at the magnitude of x: 2^(e - 53) for |x| = f * 2^e,
 * 0.5 <= f < 1; 2^-1074 up to 2^-1022; NaN for NaN and infinities. */
WSJ_API real_T eps(real_T x);

/* Sample standard deviation (divisor 1500) of 1501 values. */
WSJ_API real_T b_std(const real_T x[1501]);
WSJ_API real_T combineVectorElements(const real_T x[1501]);
WSJ_API real_T xnrm2(const real_T x[1501]);

#ifdef __cplusplus
}
#endif

#endif
