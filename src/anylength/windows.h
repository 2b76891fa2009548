// Denoising of m >= 1501 equally spaced samples by overlapping windows of
// 1501 samples, each run through the pipeline on its own.
//
// Layout: the fewest windows whose neighbours overlap by at least
// kMinimumOverlap samples, the first starting at sample 0, the last ending at
// sample m - 1, starts spread evenly in between (rounded to the nearest
// sample).  m == 1501 is one window: the result is raman_denoise's bits.
//
// Cross-fade: the result is built window by window.  Where window k overlaps
// the result so far (samples start(k) .. start(k-1) + 1500), the result moves
// towards window k by the fade weight v: v = 0 for the kFadeMargin samples
// next to window k's inner (left) edge, v = 1 for the kFadeMargin samples
// next to the previous window's inner (right) edge, and a smooth step in
// between.  No window contributes near its own inner edge, where the
// periodic wavelet transforms of the pipeline see the far end of the window.
// The blend is result + v (window - result), so equal values stay exact.
#pragma once

#include <cstdint>

#include "runtime/spectrum_length.h"

namespace wsj {

struct PipelineWork;

inline constexpr int64_t kWindowLength = kSpectrumLength;
inline constexpr int64_t kMinimumOverlap = 512;
inline constexpr int64_t kFadeMargin = 128;

struct WindowLayout {
  int64_t samples;  // m
  int64_t count;    // windows
  // First sample of window k (0 <= k < count).
  int64_t start(int64_t k) const;
};

WindowLayout window_layout(int64_t samples);

// Fade weight of overlap sample p (0 <= p < overlap) in an overlap of the
// given length (at least kMinimumOverlap).
double fade_weight(int64_t p, int64_t overlap);

// result[0..m-1] from samples[0..m-1]; window_in and window_out hold 1501
// doubles each; each window runs the pipeline in `pipeline` (exactly what
// raman_denoise computes).  samples and result must not overlap.  Returns
// whether any window's peak weights took the pipeline's safeguard (no
// positive value in the heavily smoothed signal).
bool denoise_in_windows(const double samples[], int64_t m, double result[], double window_in[],
                        double window_out[], PipelineWork &pipeline);

}  // namespace wsj
