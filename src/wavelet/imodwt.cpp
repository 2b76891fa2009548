// MODWT synthesis of a 1501-sample spectrum from its coefficient matrix.
#include "fft/transform_plans.h"
#include "wavelet/imodwt_level.h"
#include "wavelet/modwt_kernels.h"
#include "wavelet/work.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {

void imodwt_reconstruct_level(real_T v[kSpectrumLength], const real_T d[kSpectrumLength],
                              const creal_T G[kSpectrumLength], const creal_T H[kSpectrumLength],
                              int32_T j, creal_T smooth[kSpectrumLength], creal_T detail[kSpectrumLength]) {
  LengthData transforms(FixedLength1501{});
  transforms.forward(v, kSpectrumLength, smooth);   // b_fft
  transforms.forward(d, kSpectrumLength, detail);   // b_fft
  // The products formed as the inverse reads them; its real parts into v.
  const SynthesisLevel products = {G, H, smooth, detail, upsampling_stride(j, kSpectrumLength)};
  transforms.inverse_real_parts(products, v, 1);
}

// Rebuilds x from all rows of a (levels + 1)-row coefficient matrix w: the
// scaling row is carried from level `levels` down to level 0 in x itself,
// taking in each level's detail row on the way.  The filter spectra
// G = fft(dv0) and H = fft(dv1) are the transforms' kept values.
void synthesise_fixed(const real_T *w, int32_T levels, real_T x[kSpectrumLength], SynthesisWork &work) {
  LengthData filters(FixedLength1501{});
  const creal_T *G = filters.filter_spectrum(0);
  const creal_T *H = filters.filter_spectrum(1);
  const CoefficientMatrix<const real_T> coefficients{w, levels + 1};
  copy_row(coefficients, levels, kSpectrumLength, x);
  for (int32_T level = levels; level >= 1; --level) {
    copy_row(coefficients, level - 1, kSpectrumLength, work.detail_row);
    imodwt_reconstruct_level(x, work.detail_row, G, H, level, work.smooth, work.detail);
  }
}

}  // namespace wsj

extern "C" {

// Ten levels.
void imodwt(const real_T w[wsj::kWdenRows * wsj::kSpectrumLength], real_T x[wsj::kSpectrumLength]) {
  const wsj::Borrowed<wsj::WaveletWork> work(wsj::wavelet_work_pool);
  wsj::synthesise_fixed(w, wsj::kWdenLevels, x, work->synthesis);
}

// Four levels.
void b_imodwt(const real_T w[5 * wsj::kSpectrumLength], real_T x[wsj::kSpectrumLength]) {
  const wsj::Borrowed<wsj::WaveletWork> work(wsj::wavelet_work_pool);
  wsj::synthesise_fixed(w, 4, x, work->synthesis);
}

}  // extern "C"
