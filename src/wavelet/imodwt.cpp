// MODWT synthesis of a 1501-sample spectrum from its coefficient matrix.
#include "fft/transform_plans.h"
#include "wavelet/imodwt_level.h"
#include "wavelet/modwt_kernels.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {

void imodwt_reconstruct_level(real_T v[1501], const real_T d[1501], const creal_T G[1501],
                              const creal_T H[1501], int32_T j) {
  creal_T smooth[kSpectrumLength];
  creal_T detail[kSpectrumLength];
  b_fft(v, smooth);
  b_fft(d, detail);
  synthesis_level(G, H, smooth, detail, kSpectrumLength, UpsampledIndex(j, kSpectrumLength));
  ifft(smooth, smooth);  // in place: ifft reads its input in full first
  for (int32_T n = 0; n < kSpectrumLength; ++n) v[n] = smooth[n].re;
}

}  // namespace wsj

namespace {

using wsj::kSpectrumLength;

// Rebuilds x from all rows of a (levels + 1)-row coefficient matrix w: the
// scaling row is carried from level `levels` down to level 0, taking in each
// level's detail row on the way.  The filter spectra G = fft(dv0) and
// H = fft(dv1) are the transforms' kept values.
void synthesise(const real_T *w, int32_T levels, real_T x[1501]) {
  wsj::LengthData filters(wsj::FixedLength1501{});
  const creal_T *G = filters.filter_spectrum(0);
  const creal_T *H = filters.filter_spectrum(1);
  const wsj::CoefficientMatrix<const real_T> coefficients{w, levels + 1};
  wsj::copy_row(coefficients, levels, kSpectrumLength, x);
  real_T detail[kSpectrumLength];
  for (int32_T level = levels; level >= 1; --level) {
    wsj::copy_row(coefficients, level - 1, kSpectrumLength, detail);
    wsj::imodwt_reconstruct_level(x, detail, G, H, level);
  }
}

}  // namespace

extern "C" {

// Ten levels.
void imodwt(const real_T w[16511], real_T x[1501]) { synthesise(w, 10, x); }

// Four levels.
void b_imodwt(const real_T w[7505], real_T x[1501]) { synthesise(w, 4, x); }

}  // extern "C"
