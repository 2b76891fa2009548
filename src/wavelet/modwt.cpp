// MODWT analysis of a 1501-sample spectrum with the symlet-4 filters.
#include "fft/transform_plans.h"
#include "wavelet/modwt_kernels.h"
#include "wavelet/work.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {

// Decomposes x into `levels` detail rows and one scaling row of w (layout of
// CoefficientMatrix, levels + 1 rows).  Periodic boundary: level j is
//   v_j[t] = sum_l g[l] v_{j-1}[(t - 2^(j-1) l) mod 1501],
//   w_j[t] = sum_l h[l] v_{j-1}[(t - 2^(j-1) l) mod 1501],
// computed as one product of spectra and one inverse transform per level; the
// signal itself is transformed once.  The filter spectra G = fft(dv0) and
// H = fft(dv1) are the transforms' kept values (the same bits as computing
// them here).  Each level's products are formed as its inverse transform
// reads them (the scaling spectrum V becoming the next level's), and only
// the real parts of the inverse are made, straight into the level's row.
void analyse_fixed(const real_T x[kSpectrumLength], int32_T levels, real_T *w, AnalysisWork &work) {
  LengthData transforms(FixedLength1501{});
  const creal_T *G = transforms.filter_spectrum(0);
  const creal_T *H = transforms.filter_spectrum(1);
  creal_T *V = work.scaling;
  transforms.forward(x, kSpectrumLength, V);  // b_fft

  const int32_T rows = levels + 1;
  for (int32_T level = 1; level <= levels; ++level) {
    const AnalysisLevel products = {G, H, V, upsampling_stride(level, kSpectrumLength)};
    transforms.inverse_real_parts(products, w + (level - 1), rows);
  }
  transforms.inverse_real_parts(V, kSpectrumLength, w + levels, rows);
}

}  // namespace wsj

extern "C" {

// Ten levels, floor(log2 1501).
void modwt(const real_T x[wsj::kSpectrumLength], real_T w[wsj::kWdenRows * wsj::kSpectrumLength]) {
  const wsj::Borrowed<wsj::WaveletWork> work(wsj::wavelet_work_pool);
  wsj::analyse_fixed(x, wsj::kWdenLevels, w, work->analysis);
}

// Four levels.
void b_modwt(const real_T x[wsj::kSpectrumLength], real_T w[5 * wsj::kSpectrumLength]) {
  const wsj::Borrowed<wsj::WaveletWork> work(wsj::wavelet_work_pool);
  wsj::analyse_fixed(x, 4, w, work->analysis);
}

}  // extern "C"
