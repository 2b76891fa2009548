// Twiddle tables of run-time length by the quarter-wave construction.
#include "elementary/elementary.h"
#include "runtime/array_shape.h"
#include "fft/radix2.h"
#include "wavelet_smooth_jni/fft.h"

namespace {

// Quarter wave Q[0..m] of cos(2*pi*k/length), m = floor(length/4).  The first
// eighth comes from cos, the second from sin of the complementary angle (more
// accurate near the quarter point); Q[0] = 1 and Q[m] = 0 are exact.  Each
// argument is the rounded product of the step and the integer, its cosine
// or sine correctly rounded (the library's own, the same on every libm).
void quarter_wave(int32_T length, int32_T m, DynArray_real_T *q) {
  const real_T step = 6.283185307179586 / static_cast<real_T>(length);
  wsj::resize_row(q, m + 1);
  real_T *quarter = q->data;
  quarter[0] = 1.0;
  const int32_T eighth = length / 8;
  for (int32_T k = 1; k <= eighth; ++k) quarter[k] = wsj::elementary::cos(step * static_cast<real_T>(k));
  for (int32_T k = eighth + 1; k < m; ++k) quarter[k] = wsj::elementary::sin(step * static_cast<real_T>(m - k));
  quarter[m] = 0.0;
}

}  // namespace

namespace wsj {

// Tables of 2m + 1 entries, j = 0..2m: cos(2*pi*j/length) and -sin(...) in
// costab and sintab, +sin(...) in sintabinv (direct false), all read off the
// quarter wave by symmetry.  The inverse form with direct true puts +sin in
// sintab instead.  Entry 0 of a positive-sine table is never read by the
// kernels; it is set to 0 so that every entry is defined.  A length below
// one gives the tables of length one.
void make_twiddle_tables_form(int32_T length, bool direct, bool inverse, DynArray_real_T *costab,
                              DynArray_real_T *sintab, DynArray_real_T *sintabinv) {
  // Lengths below one make the tables of length one (the quarter wave of a
  // negative length would run ahead of its block).
  if (length < 1) length = 1;
  const int32_T m = length / 4;
  DynArray_real_T *q = nullptr;
  emxInit_real_T(&q, 2);
  quarter_wave(length, m, q);
  const real_T *quarter = q->data;

  const int32_T entries = 2 * m + 1;
  resize_row(costab, entries);
  resize_row(sintab, entries);
  resize_row(sintabinv, direct ? 0 : entries);
  real_T *cosine = costab->data;
  real_T *sine = sintab->data;
  // Forward sine -sin, except the inverse form of a direct transform.
  const bool positive_sine = direct && inverse;

  cosine[0] = 1.0;
  sine[0] = 0.0;
  for (int32_T k = 1; k <= m; ++k) {
    cosine[k] = quarter[k];
    sine[k] = positive_sine ? quarter[m - k] : -quarter[m - k];
  }
  for (int32_T k = m + 1; k <= 2 * m; ++k) {
    cosine[k] = -quarter[2 * m - k];
    sine[k] = positive_sine ? quarter[k - m] : -quarter[k - m];
  }
  if (!direct) {
    real_T *inverse_sine = sintabinv->data;
    inverse_sine[0] = 0.0;
    for (int32_T k = 1; k <= m; ++k) inverse_sine[k] = quarter[m - k];
    for (int32_T k = m + 1; k <= 2 * m; ++k) inverse_sine[k] = quarter[k - m];
  }
  emxFree_real_T(&q);
}

}  // namespace wsj

extern "C" void make_twiddle_tables(int32_T n, bool useRadix2, DynArray_real_T *costab,
                                    DynArray_real_T *sintab, DynArray_real_T *sintabinv) {
  wsj::make_twiddle_tables_form(n, useRadix2, false, costab, sintab, sintabinv);
}
