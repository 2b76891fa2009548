// One mirrored window around a grid shorter than the pipeline's spectrum.
#include "anylength/mirrored_window.h"

#include "anylength/windows.h"
#include "wavelet_smooth_jni/pipeline.h"

namespace wsj {

int64_t mirrored_index(int64_t k, int64_t m) {
  // Needs m >= 2, since m = 1 would make the period, and so the divisor below, zero.
  const int64_t period = 2 * (m - 1);
  int64_t phase = k % period;
  if (phase < 0) phase += period;
  return phase < m ? phase : period - phase;
}

void denoise_mirrored(const double g[], int64_t m, double result[], double window_in[],
                      double window_out[]) {
  // Rounds down, so an odd remainder goes behind: m = 1000 gets 250 samples before and 251 after.
  const int64_t before = (kWindowLength - m) / 2;
  for (int64_t j = 0; j < kWindowLength; ++j) window_in[j] = g[mirrored_index(j - before, m)];
  // Leaves baseline-free samples in window_in, which is why g is copied there first.
  raman_denoise(window_in, window_out);
  for (int64_t i = 0; i < m; ++i) result[i] = window_out[before + i];
}

}  // namespace wsj
