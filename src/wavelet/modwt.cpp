// MODWT analysis of a 1501-sample spectrum with the symlet-4 filters.
#include "fft/transform_plans.h"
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
// signal itself is transformed once.  The filter spectra G = fft(dv0) and
// H = fft(dv1) are the transforms' kept values (the same bits as computing
// them here); V is the caller's storage for the running scaling spectrum.
void analyse(const real_T x[1501], int32_T levels, real_T *w, creal_T V[1501]) {
  wsj::LengthData filters(wsj::FixedLength1501{});
  const creal_T *G = filters.filter_spectrum(0);
  const creal_T *H = filters.filter_spectrum(1);
  b_fft(x, V);

  const wsj::CoefficientMatrix<real_T> coefficients{w, levels + 1};
  creal_T detail[kSpectrumLength];
  creal_T inverse[kSpectrumLength];
  for (int32_T level = 1; level <= levels; ++level) {
    // Both products of a level use the previous level's scaling spectrum.
    wsj::analysis_level(G, H, V, detail, kSpectrumLength, wsj::UpsampledIndex(level, kSpectrumLength));
    ifft(detail, inverse);
    wsj::store_real_parts(coefficients, level - 1, kSpectrumLength, inverse);
  }
  ifft(V, inverse);
  wsj::store_real_parts(coefficients, levels, kSpectrumLength, inverse);
}

}  // namespace

extern "C" {

// Ten levels, floor(log2 1501): the scaling spectrum is static work storage.
void modwt(const real_T x[1501], real_T w[16511]) {
  static creal_T V[kSpectrumLength];
  analyse(x, 10, w, V);
}

// Four levels: the scaling spectrum on the stack.
void b_modwt(const real_T x[1501], real_T w[7505]) {
  creal_T V[kSpectrumLength];
  analyse(x, 4, w, V);
}

}  // extern "C"
