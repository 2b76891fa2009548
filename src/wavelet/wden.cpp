// Universal-threshold wavelet denoising of a 1501-sample spectrum.
#include "wavelet/modwt_kernels.h"
#include "wavelet/shrink.h"
#include "wavelet/work.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {

// xd = the 10-level MODWT of x with every detail level soft-thresholded by its
// own universal threshold and the scaling row left as it is.
void wden(const real_T x[kSpectrumLength], real_T xd[kSpectrumLength], WaveletWork &work) {
  analyse_fixed(x, kWdenLevels, work.coefficients, work.analysis);
  shrink_details({work.coefficients, kWdenRows}, kWdenLevels, kSpectrumLength, kLogSpectrumLength, work.shrink);
  synthesise_fixed(work.coefficients, kWdenLevels, xd, work.synthesis);
}

}  // namespace wsj

extern "C" void wden(const real_T x[wsj::kSpectrumLength], real_T xd[wsj::kSpectrumLength]) {
  const wsj::Borrowed<wsj::WaveletWork> work(wsj::wavelet_work_pool);
  wsj::wden(x, xd, *work);
}
