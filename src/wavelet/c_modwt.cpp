// Four-level MODWT analysis and synthesis of a vector of run-time length.
#include <cstring>

#include "wavelet/modwt_kernels.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace {

using wsj::kSpectrumLength;

constexpr int32_T kLevels = 4;
constexpr int32_T kRows = kLevels + 1;
constexpr int32_T kFilterLength = 8;

// Length the transforms run on.  A signal shorter than the filter is repeated
// 9 - N times in all, so that the working length M = N (9 - N) reaches 8; as
// M is a multiple of N, the first N columns of the result are the circular
// MODWT of period N.
int32_T working_length(int32_T n) { return n < kFilterLength ? n * (9 - n) : n; }

// The number of values of a row or column vector: its larger dimension, or
// 0 when the array holds no element at all (a 0 x 1 array has nothing to
// read, whatever its larger dimension says).
int32_T vector_length(const DynArray_real_T *x) {
  int32_T n = 0;
  for (int32_T dim = 0; dim < x->numDims; ++dim) {
    if (x->size[dim] < 1) return 0;
    if (x->size[dim] > n) n = x->size[dim];
  }
  return n;
}

// Record for a 1 x count row over storage of 1501 elements owned elsewhere;
// the transforms only read it.
template <typename Record, typename Value>
Record wrap_row(Value *storage, int32_T size[2], int32_T count) {
  size[0] = 1;
  size[1] = count;
  return Record{storage, size, kSpectrumLength, 2, false};
}

// Resizes a two-dimensional array to rows x columns (previous contents
// kept, as the resize protocol goes).
void resize(DynArray_real_T *array, int32_T rows, int32_T columns) {
  const int32_T previous = array->size[0] * array->size[1];
  array->size[0] = rows;
  array->size[1] = columns;
  emxEnsureCapacity_real_T(array, previous);
}

}  // namespace

extern "C" {

// w = the 4-level MODWT of x, 5 x N column-major, N the larger dimension of x
// (values read in storage order).  The five spectra live in static storage of
// the largest supported length; the transforms see them through wrapped
// records and return their results in one dynamic array.
void c_modwt(const DynArray_real_T *x, real_T w_data[], int32_T w_size[2]) {
  static creal_T G[kSpectrumLength];  // scaling filter
  static creal_T H[kSpectrumLength];  // wavelet filter
  static creal_T V[kSpectrumLength];  // running scaling spectrum
  static creal_T A[kSpectrumLength];  // V of the previous level
  static creal_T W[kSpectrumLength];  // detail spectrum of the level
  const int32_T n = vector_length(x);
  w_size[0] = kRows;
  if (n < 1 || n > kSpectrumLength) {
    // Nothing to transform, or more than the static storage holds.
    w_size[1] = 0;
    return;
  }
  w_size[1] = n;

  // Periodic extension: the N values, then 8 - N further copies if N < 8.
  const int32_T period = working_length(n);
  real_T signal[kSpectrumLength];
  for (int32_T start = 0; start < period; start += n) {
    std::memcpy(signal + start, x->data, sizeof(real_T) * static_cast<size_t>(n));
  }

  int32_T filter_size[2];
  c_fft(dv0, static_cast<real_T>(period), G, filter_size);
  c_fft(dv1, static_cast<real_T>(period), H, filter_size);

  DynArray_creal_T *transform = nullptr;
  emxInit_creal_T(&transform, 2);
  int32_T signal_size[2];
  const auto signal_row = wrap_row<DynArray_real_T>(signal, signal_size, period);
  e_fft(&signal_row, transform);
  std::memcpy(V, transform->data, sizeof(creal_T) * static_cast<size_t>(period));

  const wsj::CoefficientMatrix<real_T> coefficients{w_data, kRows};
  int32_T spectrum_size[2];
  for (int32_T level = 1; level <= kLevels; ++level) {
    std::memcpy(A, V, sizeof(creal_T) * static_cast<size_t>(period));
    wsj::analysis_level(G, H, A, V, W, period, wsj::UpsampledIndex(level, period));
    const auto detail_row = wrap_row<DynArray_creal_T>(W, spectrum_size, period);
    b_ifft(&detail_row, transform);
    wsj::store_real_parts(coefficients, level - 1, n, transform->data);
  }
  const auto scaling_row = wrap_row<DynArray_creal_T>(V, spectrum_size, period);
  b_ifft(&scaling_row, transform);
  wsj::store_real_parts(coefficients, kLevels, n, transform->data);
  emxFree_creal_T(&transform);
}

// x = the synthesis of an R x N coefficient matrix w (R - 1 levels, last row
// the scaling row), all in dynamic arrays made and freed here.
void c_imodwt(const DynArray_real_T *w, real_T x_data[], int32_T x_size[2]) {
  const int32_T rows = w->size[0];
  const int32_T n = w->size[1];
  x_size[0] = 1;
  if (rows < 1 || n < 1) {
    // No scaling row or no samples: nothing to rebuild.
    x_size[1] = 0;
    return;
  }

  // Periodic extension of the columns: column c is a copy of column c mod N.
  const int32_T period = working_length(n);
  DynArray_real_T *extended = nullptr;
  emxInit_real_T(&extended, 2);
  resize(extended, rows, period);
  const wsj::CoefficientMatrix<const real_T> given{w->data, rows};
  const wsj::CoefficientMatrix<real_T> matrix{extended->data, rows};
  for (int32_T column = 0; column < period; ++column) {
    for (int32_T row = 0; row < rows; ++row) matrix(row, column) = given(row, column % n);
  }

  DynArray_creal_T *G = nullptr;
  DynArray_creal_T *H = nullptr;
  emxInit_creal_T(&G, 2);
  emxInit_creal_T(&H, 2);
  h_fft(static_cast<real_T>(period), G);
  j_fft(static_cast<real_T>(period), H);

  DynArray_real_T *scaling = nullptr;
  DynArray_real_T *detail = nullptr;
  emxInit_real_T(&scaling, 2);
  emxInit_real_T(&detail, 2);
  resize(scaling, 1, period);
  resize(detail, 1, period);
  wsj::copy_row(matrix, rows - 1, period, scaling->data);
  for (int32_T level = rows - 1; level >= 1; --level) {
    wsj::copy_row(matrix, level - 1, period, detail->data);
    DynArray_creal_T *smooth_spectrum = nullptr;
    DynArray_creal_T *detail_spectrum = nullptr;
    emxInit_creal_T(&smooth_spectrum, 2);
    emxInit_creal_T(&detail_spectrum, 2);
    e_fft(scaling, smooth_spectrum);
    e_fft(detail, detail_spectrum);
    wsj::synthesis_level(G->data, H->data, smooth_spectrum->data, detail_spectrum->data, period,
                         wsj::UpsampledIndex(level, period));
    // The detail spectrum is spent; it receives the inverse transform.
    b_ifft(smooth_spectrum, detail_spectrum);
    for (int32_T t = 0; t < period; ++t) scaling->data[t] = detail_spectrum->data[t].re;
    emxFree_creal_T(&detail_spectrum);
    emxFree_creal_T(&smooth_spectrum);
  }

  x_size[1] = n;
  std::memcpy(x_data, scaling->data, sizeof(real_T) * static_cast<size_t>(n));
  emxFree_real_T(&detail);
  emxFree_real_T(&scaling);
  emxFree_creal_T(&H);
  emxFree_creal_T(&G);
  emxFree_real_T(&extended);
}

}  // extern "C"
