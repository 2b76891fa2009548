// Four-level MODWT analysis and synthesis of a vector of run-time length.
#include <cstdlib>
#include <cstring>

#include "fft/transform_plans.h"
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

}  // namespace

extern "C" {

// w = the 4-level MODWT of x, 5 x N column-major, N the larger dimension of x
// (values read in storage order).  The spectra live in static storage of the
// largest supported length.  The transforms are those of c_fft (the filters'
// spectra at the working length), e_fft and b_ifft, called on the data
// directly rather than through row records.
void c_modwt(const DynArray_real_T *x, real_T w_data[], int32_T w_size[2]) {
  static creal_T V[kSpectrumLength];  // running scaling spectrum
  static creal_T W[kSpectrumLength];  // detail spectrum of the level, then its inverse transform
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

  wsj::LengthData transforms(period);
  const creal_T *G = transforms.filter_spectrum(0);  // c_fft(dv0, M)
  const creal_T *H = transforms.filter_spectrum(1);  // c_fft(dv1, M)
  transforms.forward(signal, period, V);
  const wsj::CoefficientMatrix<real_T> coefficients{w_data, kRows};
  for (int32_T level = 1; level <= kLevels; ++level) {
    wsj::analysis_level(G, H, V, W, period, wsj::UpsampledIndex(level, period));
    transforms.inverse(W, period, W);
    wsj::store_real_parts(coefficients, level - 1, n, W);
  }
  transforms.inverse(V, period, W);
  wsj::store_real_parts(coefficients, kLevels, n, W);
}

// x = the synthesis of an R x N coefficient matrix w (R - 1 levels, last row
// the scaling row).  The rows of the periodically extended matrix are read
// from w directly (column c is column c mod N); the work rows and spectra of
// the working length are one heap block, made and freed here.  The
// transforms are those of h_fft, j_fft, e_fft and b_ifft.
void c_imodwt(const DynArray_real_T *w, real_T x_data[], int32_T x_size[2]) {
  const int32_T rows = w->size[0];
  const int32_T n = w->size[1];
  x_size[0] = 1;
  if (rows < 1 || n < 1) {
    // No scaling row or no samples: nothing to rebuild.
    x_size[1] = 0;
    return;
  }

  const int32_T period = working_length(n);
  const auto values = static_cast<size_t>(period);
  void *block = std::malloc((2 * sizeof(real_T) + 2 * sizeof(creal_T)) * values);
  if (block == nullptr) std::abort();
  auto *smooth_spectrum = static_cast<creal_T *>(block);
  creal_T *detail_spectrum = smooth_spectrum + values;
  auto *scaling = reinterpret_cast<real_T *>(detail_spectrum + values);
  real_T *detail = scaling + values;

  const wsj::CoefficientMatrix<const real_T> given{w->data, rows};
  const auto extended_row = [&](int32_T row, real_T *out) {
    for (int32_T column = 0; column < period; ++column) out[column] = given(row, column % n);
  };

  wsj::LengthData transforms(period);
  const creal_T *G = transforms.filter_spectrum(0);  // h_fft(M)
  const creal_T *H = transforms.filter_spectrum(1);  // j_fft(M)
  extended_row(rows - 1, scaling);
  for (int32_T level = rows - 1; level >= 1; --level) {
    extended_row(level - 1, detail);
    transforms.forward(scaling, period, smooth_spectrum);
    transforms.forward(detail, period, detail_spectrum);
    wsj::synthesis_level(G, H, smooth_spectrum, detail_spectrum, period, wsj::UpsampledIndex(level, period));
    transforms.inverse(smooth_spectrum, period, smooth_spectrum);
    for (int32_T t = 0; t < period; ++t) scaling[t] = smooth_spectrum[t].re;
  }

  x_size[1] = n;
  std::memcpy(x_data, scaling, sizeof(real_T) * static_cast<size_t>(n));
  std::free(block);
}

}  // extern "C"
