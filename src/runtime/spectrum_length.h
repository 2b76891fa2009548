// The one length the fixed pipeline and its fixed-size building blocks work
// on, for the library's C++ code (C callers see RAMAN_DENOISE_SAMPLES).
#pragma once

#include "wavelet_smooth_jni/types.h"

namespace wsj {
inline constexpr int32_T kSpectrumLength = RAMAN_DENOISE_SAMPLES;
}  // namespace wsj
