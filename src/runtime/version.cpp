// The library's own version, as compiled into it.
#include "wavelet_smooth_jni/version.h"

extern "C" const char *raman_denoise_version(void) { return RAMAN_DENOISE_VERSION; }
