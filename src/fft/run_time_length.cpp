// Discrete Fourier transforms of run-time length n.
//
// A power-of-two n is one radix-2 transform of length n.  Any other n goes
// through Bluestein's algorithm: the chirp-weighted input is convolved with
// the chirp by radix-2 transforms of length M, the smallest power of two not
// below 2n - 1.  Tables, chirp and spectra are rebuilt on every call in heap
// arrays freed before return, so these transforms keep no state.
#include <cstdint>

#include "fft/arrays.h"
#include "fft/bluestein.h"
#include "fft/radix2.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {

// Bisection on the exponent p of M = 2^p: the lower end keeps 2^p < 2n, the
// upper end 2^p >= 2n.
int32_T bluestein_length(int32_T n) {
  const int64_t target = 2 * static_cast<int64_t>(n) - 1;
  int32_T low = 0;
  int32_T high = 31;
  while (high - low > 1) {
    const int32_T p = (low + high) / 2;
    const int64_t power = int64_t{1} << p;
    if (power == target) return static_cast<int32_T>(power);
    if (power < target + 1) {
      low = p;
    } else {
      high = p;
    }
  }
  return static_cast<int32_T>(int64_t{1} << high);
}

}  // namespace wsj

namespace {

// Bluestein lengths up to 2^29 keep 2n - 1 <= 2^30, so that the convolution
// length M stays within the powers of two of a 32-bit signed integer.
constexpr int32_T kLongestBluesteinLength = 536870912;
// d_fft's result buffer holds this many values.
constexpr int32_T kBoundedLength = 1501;

bool supported_length(int32_T n) {
  return wsj::is_power_of_two(n) || (n >= 1 && n <= kLongestBluesteinLength);
}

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
  const bool supported = supported_length(n);
  wsj::resize_vector(y, supported ? n : 0);
  return supported;
}

DynArray_creal_T *new_vector(int32_T count) {
  DynArray_creal_T *v = nullptr;
  emxInit_creal_T1(&v, 1);
  wsj::resize_vector(v, count);
  return v;
}

struct Tables {
  DynArray_real_T *cosine = nullptr;
  DynArray_real_T *sine = nullptr;
  DynArray_real_T *inverse_sine = nullptr;
};

Tables make_tables(int32_T length, bool direct, bool inverse) {
  Tables t;
  emxInit_real_T(&t.cosine, 2);
  emxInit_real_T(&t.sine, 2);
  emxInit_real_T(&t.inverse_sine, 2);
  wsj::make_twiddle_tables_form(length, direct, inverse, t.cosine, t.sine, t.inverse_sine);
  return t;
}

void free_tables(Tables &t) {
  emxFree_real_T(&t.cosine);
  emxFree_real_T(&t.sine);
  emxFree_real_T(&t.inverse_sine);
}

// Bluestein convolution of length-n data with its chirp over M points.
//   y       n weighted inputs on entry; on return
//           y[k] = conj(w[n - 1 + k]) * (y * w)[n - 1 + k]
//   chirp   the 2n - 1 chirp values w
// The circular wrap of the M-point convolution stays below index n - 1.
void convolve_with_chirp(creal_T *y, int32_T n, const creal_T *chirp, int32_T padded) {
  Tables tables = make_tables(padded, false, false);
  DynArray_creal_T *a = new_vector(padded);
  DynArray_creal_T *b = new_vector(padded);
  DynArray_creal_T *product = new_vector(padded);
  const real_T *cosine = tables.cosine->data;

  // Spectra of the weighted input and of the chirp, both zero-padded.
  wsj::radix2_transform(y, n, padded, cosine, tables.sine->data, a->data);
  wsj::radix2_transform(chirp, 2 * n - 1, padded, cosine, tables.sine->data, b->data);
  // Pointwise product of the spectra.
  for (int32_T j = 0; j < padded; ++j) {
    const creal_T &p = a->data[j];
    const creal_T &q = b->data[j];
    product->data[j] = {p.re * q.re - p.im * q.im, p.im * q.re + p.re * q.im};
  }
  // Back to the convolution, scaled by 1/M.
  wsj::radix2_transform(product->data, padded, padded, cosine, tables.inverse_sine->data, a->data);
  wsj::scale_by_reciprocal_length(a->data, padded);
  // Output weighting by the conjugate chirp.
  for (int32_T k = 0; k < n; ++k) {
    const creal_T &w = chirp[n - 1 + k];
    const creal_T &c = a->data[n - 1 + k];
    y[k] = {w.re * c.re + w.im * c.im, w.re * c.im - c.re * w.im};
  }

  emxFree_creal_T(&a);
  emxFree_creal_T(&b);
  emxFree_creal_T(&product);
  free_tables(tables);
}

// Forward transform of length n (supported) of the first min(count, n) real
// values of x, zero-padded; y receives n values.
void forward_real(const real_T *x, int32_T count, int32_T n, creal_T *y) {
  const int32_T used = count < n ? count : n;
  if (wsj::is_power_of_two(n)) {
    Tables tables = make_tables(n, true, false);
    wsj::radix2_transform(x, used, n, tables.cosine->data, tables.sine->data, y);
    free_tables(tables);
    return;
  }
  DynArray_creal_T *chirp = new_vector(2 * n - 1);
  wsj::fill_chirp(n, wsj::kForwardChirpPi, chirp->data);
  // Weighted input conj(w) * x.
  for (int32_T k = 0; k < used; ++k) {
    const creal_T &w = chirp->data[n - 1 + k];
    y[k] = {w.re * x[k], -(w.im * x[k])};
  }
  for (int32_T k = used; k < n; ++k) y[k] = {0.0, 0.0};
  convolve_with_chirp(y, n, chirp->data, wsj::bluestein_length(n));
  emxFree_creal_T(&chirp);
}

// Inverse transform of length n (supported) of the first min(count, n)
// values of x, zero-padded, scaled by 1/n; y receives n values.  The direct
// route multiplies by 1.0/n, the Bluestein route divides by n with the zero
// rule (exact zeros are not divided).
void inverse_complex(const creal_T *x, int32_T count, int32_T n, creal_T *y) {
  const int32_T used = count < n ? count : n;
  if (wsj::is_power_of_two(n)) {
    // The inverse form puts the positive sine into the sine table.
    Tables tables = make_tables(n, true, true);
    wsj::radix2_transform(x, used, n, tables.cosine->data, tables.sine->data, y);
    wsj::scale_by_reciprocal_length(y, n);
    free_tables(tables);
    return;
  }
  DynArray_creal_T *chirp = new_vector(2 * n - 1);
  wsj::fill_chirp(n, wsj::kInverseChirpPi, chirp->data);
  // Weighted input conj(w) * x.
  for (int32_T k = 0; k < used; ++k) {
    const creal_T &w = chirp->data[n - 1 + k];
    const creal_T v = x[k];
    y[k] = {w.re * v.re + w.im * v.im, w.re * v.im - w.im * v.re};
  }
  for (int32_T k = used; k < n; ++k) y[k] = {0.0, 0.0};
  convolve_with_chirp(y, n, chirp->data, wsj::bluestein_length(n));
  const auto length = static_cast<real_T>(n);
  for (int32_T k = 0; k < n; ++k) y[k] = wsj::divide_keeping_positive_zero(y[k], length);
  emxFree_creal_T(&chirp);
}

// Runs a worker into a temporary vector and hands its values to y as a
// 1 x n row; the temporary keeps the worker's output apart from any input
// that y might share storage with.
template <typename Worker>
void into_row(DynArray_creal_T *y, Worker worker) {
  DynArray_creal_T *result = nullptr;
  emxInit_creal_T1(&result, 1);
  worker(result);
  const int32_T count = wsj::column_length(result);
  wsj::resize_row(y, count);
  for (int32_T k = 0; k < count; ++k) y->data[k] = result->data[k];
  emxFree_creal_T(&result);
}

}  // namespace

extern "C" {

// ---- Workers ----------------------------------------------------------------

void d_fft(const real_T x[8], int32_T n, creal_T y_data[], int32_T *y_size) {
  if (n < 1 || n > kBoundedLength) {
    *y_size = 0;
    return;
  }
  forward_real(x, 8, n, y_data);
  *y_size = n;
}

void f_fft(const DynArray_real_T *x, int32_T n, DynArray_creal_T *y) {
  if (prepare_output(n, y)) forward_real(x->data, wsj::column_length(x), n, y->data);
}

void i_fft(int32_T n, DynArray_creal_T *y) {
  if (prepare_output(n, y)) forward_real(dv0, 8, n, y->data);
}

void k_fft(int32_T n, DynArray_creal_T *y) {
  if (prepare_output(n, y)) forward_real(dv1, 8, n, y->data);
}

void g_fft(const DynArray_creal_T *x, int32_T n, DynArray_creal_T *y) {
  if (prepare_output(n, y)) inverse_complex(x->data, wsj::column_length(x), n, y->data);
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
  into_row(y, [&](DynArray_creal_T *result) { f_fft(&column, n, result); });
}

void h_fft(real_T n, DynArray_creal_T *y) {
  const int32_T length = truncated_length(n);
  into_row(y, [&](DynArray_creal_T *result) { i_fft(length, result); });
}

void j_fft(real_T n, DynArray_creal_T *y) {
  const int32_T length = truncated_length(n);
  into_row(y, [&](DynArray_creal_T *result) { k_fft(length, result); });
}

void b_ifft(const DynArray_creal_T *x, DynArray_creal_T *y) {
  int32_T n = wsj::row_length(x);
  const DynArray_creal_T column = {x->data, &n, x->capacity, 1, false};
  into_row(y, [&](DynArray_creal_T *result) { g_fft(&column, n, result); });
}

}  // extern "C"
