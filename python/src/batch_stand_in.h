// TEMPORARY development stand-in for the batch API while it is not on main:
// the agreed signature over lone raman_denoise calls.  Removed once
// wavelet_smooth_jni/batch.h exists.
#pragma once

#if __has_include("wavelet_smooth_jni/batch.h")
#include "wavelet_smooth_jni/batch.h"
#else
#include <cstring>
#include <vector>

// Denoises spectra one after another on the calling thread: each is copied to a scratch row, run
// through raman_denoise and then announced to the optional callback, whose nonzero return ends the
// batch early.
typedef int (*raman_denoise_progress_fn)(int64_t done, int64_t total, void *user);
typedef struct raman_denoise_batch_options {
  int threads;
  raman_denoise_progress_fn progress;
  void *user;
} raman_denoise_batch_options;

inline int raman_denoise_batch(const double *in, int64_t count, double *out, double *baseline_free,
                               const raman_denoise_batch_options *options, int64_t *finished) {
  std::vector<double> row(RAMAN_DENOISE_SAMPLES);
  for (int64_t i = 0; i < count; ++i) {
    // The input is const, yet raman_denoise works on a writable row, and what it leaves there
    // becomes the baseline_free output.
    std::memcpy(row.data(), in + i * RAMAN_DENOISE_SAMPLES, sizeof(double) * RAMAN_DENOISE_SAMPLES);
    raman_denoise(row.data(), out + i * RAMAN_DENOISE_SAMPLES);
    if (baseline_free)
      std::memcpy(baseline_free + i * RAMAN_DENOISE_SAMPLES, row.data(),
                  sizeof(double) * RAMAN_DENOISE_SAMPLES);
    // Set before the callback runs, so cancelling at the third spectrum still leaves 3 here.
    if (finished) *finished = i + 1;
    if (options && options->progress && options->progress(i + 1, count, options->user) != 0)
      return RAMAN_DENOISE_ERROR_CANCELLED;
  }
  return RAMAN_DENOISE_OK;
}
#endif
