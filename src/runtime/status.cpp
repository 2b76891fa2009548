// Descriptions of the status codes of the library's own entry points.
#include "wavelet_smooth_jni/status.h"

// Maps a status code to a fixed English phrase through a single switch; each result is a string
// literal, so it lives as long as the program and callers must neither free nor modify it.
extern "C" const char *raman_denoise_status_text(int status) {
  switch (status) {
    case RAMAN_DENOISE_OK: return "success";
    case RAMAN_DENOISE_ERROR_NULL_POINTER: return "a pointer argument is null";
    case RAMAN_DENOISE_ERROR_BAD_COUNT: return "the number of spectra is negative";
    case RAMAN_DENOISE_ERROR_BAD_THREADS: return "the number of threads is negative";
    case RAMAN_DENOISE_ERROR_CANCELLED: return "cancelled by the progress callback";
    case RAMAN_DENOISE_ERROR_TOO_SHORT: return "too few samples";
    case RAMAN_DENOISE_ERROR_TOO_LONG: return "too many samples";
    case RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE: return "the axis holds a NaN or an infinity";
    case RAMAN_DENOISE_ERROR_AXIS_REPEATED: return "the axis repeats a value";
    case RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC: return "the axis is neither ascending nor descending";
    case RAMAN_DENOISE_ERROR_OUT_OF_MEMORY: return "out of memory";
    case RAMAN_DENOISE_ERROR_BAD_ARGUMENT: return "an argument is outside its range";
    // Reached by any int without a case above, so the result is never null. Because status is a
    // plain int, not an enum, a newly added code lacking a case lands here without a compiler
    // warning.
    default: return "unknown status code";
  }
}
