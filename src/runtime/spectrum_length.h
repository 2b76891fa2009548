// The one length the fixed pipeline and its fixed-size building blocks work
// on, for the library's C++ code (C callers see RAMAN_DENOISE_SAMPLES).
#pragma once

#include "wavelet_smooth_jni/types.h"

namespace wsj {
inline constexpr int32_T kSpectrumLength = RAMAN_DENOISE_SAMPLES;
// The middle rank (counted from 1) of a spectrum's samples: 751.
inline constexpr int32_T kSpectrumMiddleRank = (kSpectrumLength + 1) / 2;
}  // namespace wsj
