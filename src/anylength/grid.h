// The equally spaced grid an any-length spectrum is denoised on.
//
//   n >= 1401 (1501 minus two mirror margins): the n samples themselves
//             (resampled first when the axis is not equally spaced);
//   n <  1401: a natural cubic spline onto min(3 (n - 1) + 1, 1401) points,
//             at most three times finer than the samples.
// A grid shorter than 1501 is denoised inside one window, mirrored at its
// ends to 1501 samples (at least kMirrorMargin on each side when the grid was
// made finer); a grid of 1501 is one window; a longer one is windowed.
//
// Why so: the pipeline's four wavelet levels and Savitzky-Golay filter act on
// fixed numbers of grid samples.  Stretching a short spectrum over all 1501
// samples moves its noise into the coarsest levels, where the thresholds are
// lowest, and lets it through; mirroring it unstretched leaves too little of
// the window to the spectrum itself for the baseline and peak-weight
// estimates.  Three times finer, mirrored, keeps the best of both (see the
// README's quality table).
#pragma once

#include <cstdint>

#include "runtime/spectrum_length.h"

namespace wsj {

inline constexpr int64_t kMostRefinement = 3;
inline constexpr int64_t kMirrorMargin = 50;
inline constexpr int64_t kLongestRefinedGrid = kSpectrumLength - 2 * kMirrorMargin;

inline int64_t grid_length(int64_t n) {
  if (n >= kLongestRefinedGrid) return n;
  const int64_t refined = kMostRefinement * (n - 1) + 1;
  return refined < kLongestRefinedGrid ? refined : kLongestRefinedGrid;
}

}  // namespace wsj
