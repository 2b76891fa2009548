// Level-dependent soft thresholding of MODWT detail rows: the one rule the
// 10-level denoiser and both shrinkage passes of the pipeline use.
#pragma once

#include <cstdint>

#include "wavelet/modwt_kernels.h"
#include "wavelet/work.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// ln 1501 as a fixed constant (the double nearest it): the logarithm the
// fixed-length passes scale their thresholds with.
inline constexpr real_T kLogSpectrumLength = 7.313886831633462;

// Universal soft threshold of detail level j from the median absolute
// coefficient of that level:
//   sigma = (median * sqrt 2) / 0.6745,
//   t     = sqrt(((sigma * (sigma + sigma)) / level_factor) * log_length),
// with level_factor = 2^j and log_length the logarithm of the signal length,
// in exactly this order.  So every level is measured against a noise scale
// of its own coefficients, and the threshold falls by sqrt 2 per level.
real_T level_threshold(real_T median_magnitude, real_T level_factor, real_T log_length);

// Soft-thresholds detail rows 0 .. levels-1 of the coefficient matrix w
// (levels + 1 rows, n <= 1501 columns; the scaling row stays as it is), each
// row with the threshold of its own level, levels 1, 2, ... in turn.
void shrink_details(CoefficientMatrix<real_T> w, int32_T levels, int32_T n, real_T log_length,
                    ShrinkWork &work);

}  // namespace wsj
