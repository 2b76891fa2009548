// MODWT analysis of a 1501-sample spectrum with the symlet-4 filters.
#include <cstring>

#include "wavelet/modwt_kernels.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace {

using wsj::kSpectrumLength;

// Decomposes x into `levels` detail rows and one scaling row of w (layout of
// wsj::CoefficientMatrix, levels + 1 rows).  Periodic boundary: level j is
//   v_j[t] = sum_l g[l] v_{j-1}[(t - 2^(j-1) l) mod 1501],
//   w_j[t] = sum_l h[l] v_{j-1}[(t - 2^(j-1) l) mod 1501],
// computed as one product of spectra and one inverse transform per level; the
// signal itself is transformed once.  G, H and V are the caller's storage for
// the filter spectra and the running scaling spectrum.
void analyse(const real_T x[1501], int32_T levels, real_T *w, creal_T G[1501], creal_T H[1501],
             creal_T V[1501]) {
  real_T signal[kSpectrumLength];
  std::memcpy(signal, x, sizeof signal);
  fft(dv0, G);
  fft(dv1, H);
  b_fft(signal, V);

  const wsj::CoefficientMatrix<real_T> coefficients{w, levels + 1};
  creal_T previous[kSpectrumLength];
  creal_T detail[kSpectrumLength];
  creal_T inverse[kSpectrumLength];
  for (int32_T level = 1; level <= levels; ++level) {
    // Both products of a level use the previous level's scaling spectrum.
    std::memcpy(previous, V, sizeof previous);
    wsj::analysis_level(G, H, previous, V, detail, kSpectrumLength,
                        wsj::UpsampledIndex(level, kSpectrumLength));
    ifft(detail, inverse);
    wsj::store_real_parts(coefficients, level - 1, kSpectrumLength, inverse);
  }
  ifft(V, inverse);
  wsj::store_real_parts(coefficients, levels, kSpectrumLength, inverse);
}

}  // namespace

extern "C" {

// Ten levels, floor(log2 1501): the filter spectra and the scaling spectrum
// are static work storage.
void modwt(const real_T x[1501], real_T w[16511]) {
  static creal_T G[kSpectrumLength];
  static creal_T H[kSpectrumLength];
  static creal_T V[kSpectrumLength];
  analyse(x, 10, w, G, H, V);
}

// Four levels: static filter spectra, scaling spectrum on the stack.
void b_modwt(const real_T x[1501], real_T w[7505]) {
  static creal_T G[kSpectrumLength];
  static creal_T H[kSpectrumLength];
  creal_T V[kSpectrumLength];
  analyse(x, 4, w, G, H, V);
}

}  // extern "C"
