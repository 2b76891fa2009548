// TEMPORARY stand-in while the library has no any-length batch: the agreed
// signature of raman_denoise_any_length_batch over lone
// raman_denoise_any_length calls on the calling thread (threads unused).
// Replaced by the library's batch once it is on main.
#pragma once

#include <vector>

#include "wavelet_smooth_jni.h"

inline int any_length_batch_stand_in(const double *in, const double *axis, int64_t n,
                                     int64_t count, double *out,
                                     const raman_denoise_batch_options *options) {
  if (count == 0) {  // the length and the axis are still checked
    std::vector<double> probe(n > 0 ? n : 1, 0.0);
    return raman_denoise_any_length(probe.data(), axis, n, probe.data());
  }
  for (int64_t i = 0; i < count; ++i) {
    const int status = raman_denoise_any_length(in + i * n, axis, n, out + i * n);
    if (status != RAMAN_DENOISE_OK) return status;
    if (options->progress && options->progress(i + 1, count, options->user) != 0)
      return RAMAN_DENOISE_ERROR_CANCELLED;
  }
  return RAMAN_DENOISE_OK;
}
