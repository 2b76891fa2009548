// TEMPORARY development stand-in while the any-length batch is not on main:
// the agreed signature over lone raman_denoise_any_length calls, when only
// those exist.  Removed once the batch form is on main.
#pragma once

#if __has_include("wavelet_smooth_jni/any_length.h")
#include "wavelet_smooth_jni/any_length.h"
#define WSJ_PYTHON_HAVE_ANY_LENGTH 1
#else
#define WSJ_PYTHON_HAVE_ANY_LENGTH 0
#endif
