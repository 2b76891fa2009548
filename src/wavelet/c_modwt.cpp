// Four-level MODWT analysis and synthesis of a vector of run-time length.
#include <cstdlib>
#include <cstring>

#include "fft/transform_plans.h"
#include "wavelet/modwt_kernels.h"
#include "wavelet/work.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {
namespace {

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

// Work rows and spectra of one synthesis of working length M.
struct SynthesisRows {
  real_T *scaling;
  real_T *detail;
  creal_T *smooth_spectrum;
  creal_T *detail_spectrum;
};

// x = the synthesis of the R x N matrix w (R >= 1, N >= 1) at working
// length M = period.  The rows of the periodically extended matrix are read
// from w directly (column c is column c mod N).  The transforms are those of
// h_fft, j_fft, e_fft and b_ifft.
void synthesise(const DynArray_real_T *w, int32_T period, const SynthesisRows &at, real_T x_data[]) {
  const int32_T rows = w->size[0];
  const int32_T n = w->size[1];
  const CoefficientMatrix<const real_T> given{w->data, rows};
  const auto extended_row = [&](int32_T row, real_T *out) {
    int32_T column = 0;
    for (int32_T start = 0; start < period; start += n) {
      for (int32_T k = 0; k < n; ++k) out[column++] = given(row, k);
    }
  };

  LengthData transforms(period);
  const creal_T *G = transforms.filter_spectrum(0);  // h_fft(M)
  const creal_T *H = transforms.filter_spectrum(1);  // j_fft(M)
  extended_row(rows - 1, at.scaling);
  for (int32_T level = rows - 1; level >= 1; --level) {
    extended_row(level - 1, at.detail);
    transforms.forward(at.scaling, period, at.smooth_spectrum);
    transforms.forward(at.detail, period, at.detail_spectrum);
    // The products formed as the inverse reads them; its real parts are the
    // next scaling row.
    const SynthesisLevel products = {G, H, at.smooth_spectrum, at.detail_spectrum, upsampling_stride(level, period)};
    transforms.inverse_real_parts(products, at.scaling, 1);
  }
  std::memcpy(x_data, at.scaling, sizeof(real_T) * static_cast<size_t>(n));
}

// The working length of a synthesis, or 0 when there is nothing to rebuild
// (no scaling row or no samples); sets x_size to the result's size.
int32_T synthesis_length(const DynArray_real_T *w, int32_T x_size[2]) {
  const int32_T rows = w->size[0];
  const int32_T n = w->size[1];
  x_size[0] = 1;
  x_size[1] = rows < 1 || n < 1 ? 0 : n;
  return x_size[1] == 0 ? 0 : working_length(n);
}

}  // namespace

// w = the 4-level MODWT of x, 5 x N column-major, N the larger dimension of x
// (values read in storage order).  The transforms are those of c_fft (the
// filters' spectra at the working length), e_fft and b_ifft, called on the
// data directly rather than through row records.
void c_modwt(const DynArray_real_T *x, real_T w_data[], int32_T w_size[2], AnalysisWork &work) {
  const int32_T n = vector_length(x);
  w_size[0] = kRows;
  if (n < 1 || n > kSpectrumLength) {
    // Nothing to transform, or more than the work storage holds.
    w_size[1] = 0;
    return;
  }
  w_size[1] = n;

  // Periodic extension: the N values, then 8 - N further copies if N < 8.
  const int32_T period = working_length(n);
  for (int32_T start = 0; start < period; start += n) {
    std::memcpy(work.signal + start, x->data, sizeof(real_T) * static_cast<size_t>(n));
  }

  creal_T *V = work.scaling;  // running scaling spectrum
  LengthData transforms(period);
  const creal_T *G = transforms.filter_spectrum(0);  // c_fft(dv0, M)
  const creal_T *H = transforms.filter_spectrum(1);  // c_fft(dv1, M)
  transforms.forward(work.signal, period, V);
  // Each level's products formed as its inverse reads them, the real parts
  // straight into the level's row; a working length beyond N (N < 8) leaves
  // them in the signal's storage first, of which the first N are the row.
  const CoefficientMatrix<real_T> coefficients{w_data, kRows};
  // inverse(out, stride) writes the real parts of a row's inverse.
  const auto store_level = [&](int32_T row, const auto &inverse) {
    if (period == n) {
      inverse(w_data + row, kRows);
      return;
    }
    inverse(work.signal, 1);
    store_row(coefficients, row, n, work.signal);
  };
  for (int32_T level = 1; level <= kLevels; ++level) {
    const AnalysisLevel products = {G, H, V, upsampling_stride(level, period)};
    store_level(level - 1, [&](real_T *out, int32_T stride) { transforms.inverse_real_parts(products, out, stride); });
  }
  store_level(kLevels, [&](real_T *out, int32_T stride) { transforms.inverse_real_parts(V, period, out, stride); });
}

bool c_imodwt(const DynArray_real_T *w, real_T x_data[], int32_T x_size[2], SynthesisWork &work) {
  int32_T size[2];
  const int32_T period = synthesis_length(w, size);
  if (period > kSpectrumLength) return false;
  x_size[0] = size[0];
  x_size[1] = size[1];
  if (period > 0) synthesise(w, period, {work.scaling, work.detail_row, work.smooth, work.detail}, x_data);
  return true;
}

}  // namespace wsj

extern "C" {

void c_modwt(const DynArray_real_T *x, real_T w_data[], int32_T w_size[2]) {
  const wsj::Borrowed<wsj::WaveletWork> work(wsj::wavelet_work_pool);
  wsj::c_modwt(x, w_data, w_size, work->analysis);
}

// x = the synthesis of an R x N coefficient matrix w (R - 1 levels, last row
// the scaling row).  Working lengths up to 1501 run in a pooled work block;
// longer ones in one heap block of their own, made and freed here.
void c_imodwt(const DynArray_real_T *w, real_T x_data[], int32_T x_size[2]) {
  const int32_T period = wsj::synthesis_length(w, x_size);
  if (period == 0) return;
  if (period <= wsj::kSpectrumLength) {
    const wsj::Borrowed<wsj::WaveletWork> work(wsj::wavelet_work_pool);
    wsj::SynthesisWork &at = work->synthesis;
    wsj::synthesise(w, period, {at.scaling, at.detail_row, at.smooth, at.detail}, x_data);
    return;
  }
  const auto values = static_cast<size_t>(period);
  void *block = std::malloc((2 * sizeof(real_T) + 2 * sizeof(creal_T)) * values);
  if (block == nullptr) std::abort();
  auto *smooth_spectrum = static_cast<creal_T *>(block);
  creal_T *detail_spectrum = smooth_spectrum + values;
  auto *scaling = reinterpret_cast<real_T *>(detail_spectrum + values);
  real_T *detail = scaling + values;
  wsj::synthesise(w, period, {scaling, detail, smooth_spectrum, detail_spectrum}, x_data);
  std::free(block);
}

}  // extern "C"
