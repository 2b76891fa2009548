// Denoising of m < 1501 equally spaced samples inside one 1501-sample window:
// the samples sit in the middle (floor((1501 - m) / 2) before them), and the
// rest of the window repeats them mirrored about their first and last sample
// (..., g[2], g[1], g[0], g[1], ..., g[m-1], g[m-2], ...), folding as often as
// needed.  Mirroring keeps the window continuous, its background level and
// its noise, so the pipeline's global estimates see the spectrum as it is.
#pragma once

#include <cstdint>

namespace wsj {

// Index into g[0..m-1] of window sample position k (any integer) relative to
// g[0], mirrored about both ends (period 2 (m - 1)); m >= 2.
int64_t mirrored_index(int64_t k, int64_t m);

// result[0..m-1] from g[0..m-1], 2 <= m < 1501; window_in and window_out hold
// 1501 doubles each.
void denoise_mirrored(const double g[], int64_t m, double result[], double window_in[],
                      double window_out[]);

}  // namespace wsj
