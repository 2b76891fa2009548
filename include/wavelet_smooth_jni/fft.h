/*
 * Fourier transforms: radix-2 kernels, twiddle tables, Bluestein transforms
 * of length 1501 and of run-time length.
 */
#ifndef WAVELET_SMOOTH_JNI_FFT_H
#define WAVELET_SMOOTH_JNI_FFT_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 4096-point twiddle tables: cos(2*pi*j/4096), -sin(...), +sin(...) for
 * j = 0..2048, built by the quarter-wave construction. */
extern WSJ_API const real_T dv2[2049];
extern WSJ_API const real_T dv3[2049];
extern WSJ_API const real_T dv4[2049];

/* Radix-2 kernels of length 4096 over the stored tables.  x and y must not
 * overlap.  The inverse kernel scales by 1/4096. */
WSJ_API void r2br_r2dit_trig_impl(const creal_T x[1501], const real_T costab[2049],
                                  const real_T sintab[2049], creal_T y[4096]);
WSJ_API void r2br_r2dit_trig(const creal_T x[3001], const real_T costab[2049],
                             const real_T sintab[2049], creal_T y[4096]);
WSJ_API void b_r2br_r2dit_trig(const creal_T x[4096], const real_T costab[2049],
                               const real_T sintab[2049], creal_T y[4096]);

/* Radix-2 kernels of run-time length n (a power of two) over tables of at
 * least n/2 entries; x is read as a column of x->size[0] values (the first n
 * used, zero-padded to n), y is resized to n.  radix2_ifft_dyn scales by 1/n.
 * x and y must be distinct arrays.  If n is not a power of two of at least 1,
 * or a table holds fewer than n/2 entries, y is resized to 0 elements and
 * nothing is read. */
WSJ_API void radix2_fft_dyn(const DynArray_creal_T *x, int32_T n, const DynArray_real_T *costab,
                            const DynArray_real_T *sintab, DynArray_creal_T *y);
WSJ_API void radix2_ifft_dyn(const DynArray_creal_T *x, int32_T n, const DynArray_real_T *costab,
                             const DynArray_real_T *sintab, DynArray_creal_T *y);
/* Twiddle tables for length n (a power of two), rows of 2*floor(n/4) + 1
 * entries: with useRadix2 true, cosine and forward sine (sintabinv emptied);
 * with useRadix2 false, also the inverse sine, whose entry 0 (never read by
 * the kernels) is set to 0.  n < 1 gives the one-entry tables of n = 1. */
WSJ_API void make_twiddle_tables(int32_T n, bool useRadix2, DynArray_real_T *costab,
                                 DynArray_real_T *sintab, DynArray_real_T *sintabinv);

/* Discrete Fourier transforms of length 1501 (Bluestein over 4096 points).
 * Forward: unscaled, kernel exp(-2*pi*i*n*k/1501); inverse: scaled by 1/1501.
 * fft transforms an 8-tap filter zero-padded to 1501 points.  ifft divides by
 * 1501 but never divides an exact zero: a zero imaginary part, or a zero real
 * part beside a non-zero imaginary one, comes out as +0.0.  ifft accepts
 * x == y.  Re-entrant, like every transform here: the kept tables and chirps
 * are read-only once made, and each running transform takes a scratch
 * workspace of its own from a pool (kept for reuse). */
WSJ_API void fft(const real_T x[8], creal_T y[1501]);
WSJ_API void b_fft(const real_T x[1501], creal_T y[1501]);
WSJ_API void ifft(const creal_T x[1501], creal_T y[1501]);
/* Chirps w[1500 + m], m = -1500..1500: exp(+i*pi*m^2/1501) (forward) and
 * exp(-i*pi*m^2/1501) (inverse). */
WSJ_API void bluestein_setup_impl(creal_T wwc[3001]);
WSJ_API void bluesteinSetup(creal_T wwc[3001]);

/* Transforms of run-time length n (radix-2 when n is a power of two,
 * Bluestein otherwise); the input is truncated or zero-padded to n.  Inputs
 * are read only as far as they hold elements.  Real n arguments are truncated
 * toward zero (NaN counts as 0).
 * c_fft/d_fft: n from 1 to 1501 into a caller's buffer of at least n values;
 *   for any other n, y_size becomes (1, 0) / 0 and nothing is written.
 *   c_fft writes straight into the caller's buffer.
 * The others: supported n are 1..2^20 (1,048,576); any other n (in
 *   particular n < 1, or a row with no columns) gives an empty result
 *   (1 x 0 for the row entry points, 0 elements for the workers).
 * e_fft/h_fft/j_fft/b_ifft return a 1 x n row; b_ifft accepts x == y.  The
 * workers f_fft/g_fft need x and y distinct.  g_fft/b_ifft scale by 1/n: by
 * multiplying with 1.0/n on the power-of-two route, by dividing with the zero
 * rule of ifft otherwise.  None of them keeps state between calls. */
WSJ_API void c_fft(const real_T x[8], real_T n, creal_T y_data[], int32_T y_size[2]);
WSJ_API void d_fft(const real_T x[8], int32_T n, creal_T y_data[], int32_T *y_size);
WSJ_API void e_fft(const DynArray_real_T *x, DynArray_creal_T *y);
WSJ_API void f_fft(const DynArray_real_T *x, int32_T n, DynArray_creal_T *y);
WSJ_API void h_fft(real_T n, DynArray_creal_T *y);
WSJ_API void i_fft(int32_T n, DynArray_creal_T *y);
WSJ_API void j_fft(real_T n, DynArray_creal_T *y);
WSJ_API void k_fft(int32_T n, DynArray_creal_T *y);
WSJ_API void b_ifft(const DynArray_creal_T *x, DynArray_creal_T *y);
WSJ_API void g_fft(const DynArray_creal_T *x, int32_T n, DynArray_creal_T *y);
/* Run-time chirps of 2n - 1 values, w[n - 1 + m], resized as one dimension;
 * n outside 1..2^20 (1,048,576) empties wwc. */
WSJ_API void b_bluesteinSetup(int32_T n, DynArray_creal_T *wwc);
WSJ_API void c_bluesteinSetup(int32_T n, DynArray_creal_T *wwc);

#ifdef __cplusplus
}
#endif

#endif
