// Detail stage: 4-level wavelet shrinkage of the baseline-free signal with a
// soft threshold per level from that level's own noise estimate.
#include "pipeline/stages.h"
#include "wavelet/shrink.h"

namespace wsj {

void threshold_details(const real_T s[kSpectrumLength], real_T d[kSpectrumLength], ShrinkageWork &work) {
  analyse_fixed(s, kLevels, work.coefficients, work.analysis);
  // The scaling row stays as it is.
  shrink_details({work.coefficients, kRows}, kLevels, kSpectrumLength, kLogSpectrumLength, work.shrink);
  synthesise_fixed(work.coefficients, kLevels, d, work.synthesis);
}

}  // namespace wsj
