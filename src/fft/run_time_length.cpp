// Discrete Fourier transforms of run-time length n.
//
// A power-of-two n is one radix-2 transform of length n.  Any other n goes
// through Bluestein's algorithm: the chirp-weighted input is convolved with
// the chirp by radix-2 transforms of length M, the smallest power of two not
// below 2n - 1.  Tables, chirps and chirp spectra depend on n alone; they
// are kept between calls for the lengths in use (fft/transform_plans.h) and
// produce the same bits as when rebuilt.  No result depends on an earlier
// call.
#include <cstdint>

#include "fft/run_time_limits.h"
#include "fft/transform_plans.h"
#include "runtime/array_shape.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace {

// d_fft's result buffer holds this many values.
constexpr int32_T kBoundedLength = wsj::kSpectrumLength;

// A real_T length argument truncated toward zero; NaN and values below 1
// give 0, values beyond the 32-bit range the largest 32-bit length (both
// unsupported lengths).
int32_T truncated_length(real_T n) {
  if (!(n >= 1.0)) return 0;
  if (n >= 2147483647.0) return 2147483647;
  return static_cast<int32_T>(n);
}

// Resizes a worker's output to the n values of a supported length and
// returns true, or empties it.
bool prepare_output(int32_T n, DynArray_creal_T *y) {
  const bool supported = wsj::supported_run_time_length(n);
  wsj::resize_vector(y, supported ? n : 0);
  return supported;
}

// A worker's one-dimensional result as a 1 x n row: the same values, the
// shape changed (no element moves; the capacity already suffices).
void as_row(DynArray_creal_T *y) { wsj::resize_row(y, wsj::column_length(y)); }

}  // namespace

extern "C" {

// ---- Workers ----------------------------------------------------------------

void d_fft(const real_T x[8], int32_T n, creal_T y_data[], int32_T *y_size) {
  if (n < 1 || n > kBoundedLength) {
    *y_size = 0;
    return;
  }
  wsj::LengthData(n).forward(x, 8, y_data);
  *y_size = n;
}

void f_fft(const DynArray_real_T *x, int32_T n, DynArray_creal_T *y) {
  if (prepare_output(n, y)) wsj::LengthData(n).forward(x->data, wsj::column_length(x), y->data);
}

void i_fft(int32_T n, DynArray_creal_T *y) {
  if (prepare_output(n, y)) wsj::LengthData(n).forward(dv0, 8, y->data);
}

void k_fft(int32_T n, DynArray_creal_T *y) {
  if (prepare_output(n, y)) wsj::LengthData(n).forward(dv1, 8, y->data);
}

// The input is read in full before the output is written, so x may share
// its data with y once y holds n elements.
void g_fft(const DynArray_creal_T *x, int32_T n, DynArray_creal_T *y) {
  const int32_T count = wsj::column_length(x);
  const creal_T *input = x->data;
  if (prepare_output(n, y)) wsj::LengthData(n).inverse(input, count, y->data);
}

// ---- Entry points -----------------------------------------------------------

void c_fft(const real_T x[8], real_T n, creal_T y_data[], int32_T y_size[2]) {
  int32_T count = 0;
  d_fft(x, truncated_length(n), y_data, &count);
  y_size[0] = 1;
  y_size[1] = count;
}

void e_fft(const DynArray_real_T *x, DynArray_creal_T *y) {
  // The row as a column of its n values.
  int32_T n = wsj::row_length(x);
  const DynArray_real_T column = {x->data, &n, x->capacity, 1, false};
  f_fft(&column, n, y);
  as_row(y);
}

void h_fft(real_T n, DynArray_creal_T *y) {
  i_fft(truncated_length(n), y);
  as_row(y);
}

void j_fft(real_T n, DynArray_creal_T *y) {
  k_fft(truncated_length(n), y);
  as_row(y);
}

// x may be y itself: resizing y to the n values it already holds keeps its
// data in place, and the worker reads its input in full before writing.
void b_ifft(const DynArray_creal_T *x, DynArray_creal_T *y) {
  int32_T n = wsj::row_length(x);
  const DynArray_creal_T column = {x->data, &n, x->capacity, 1, false};
  g_fft(&column, n, y);
  as_row(y);
}

}  // extern "C"
