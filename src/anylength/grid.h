// The equally spaced grid an any-length spectrum is denoised on, and the
// margins put around it.
//
// Grid length m:
//   n >= 1401 (1501 minus two least margins): m = n, the samples themselves
//             (resampled first when the axis is not equally spaced);
//   n <  1401: m = min(3 (n - 1) + 1, 1401), a natural cubic spline at most
//             three times finer than the samples.
// Margins: at least 50 samples on each side, more to fill one 1501-sample
// window when the grid is shorter; none around equally spaced samples of
// exactly 1501, which raman_denoise takes as they are.
//
// Why so: the pipeline's four wavelet levels and Savitzky-Golay filter act on
// fixed numbers of grid samples.  Stretching a short spectrum over all 1501
// samples moves its noise into the coarsest levels, where the thresholds are
// lowest, and lets it through; mirroring it unstretched leaves too little of
// the window to the spectrum itself for the baseline and peak-weight
// estimates.  At most three times finer, with margins, keeps the best of
// both; the margins also keep the periodic transforms' ends off the spectrum.
// (The README's section "Spectra of any length" has the measurements.)
#pragma once

#include <cstdint>

#include "runtime/spectrum_length.h"

namespace wsj {

inline constexpr int64_t kMostRefinement = 3;
inline constexpr int64_t kLeastMargin = 50;
inline constexpr int64_t kLongestRefinedGrid = kSpectrumLength - 2 * kLeastMargin;

inline int64_t grid_length(int64_t n) {
  if (n >= kLongestRefinedGrid) return n;
  const int64_t refined = kMostRefinement * (n - 1) + 1;
  return refined < kLongestRefinedGrid ? refined : kLongestRefinedGrid;
}

struct Margins {
  int64_t before;
  int64_t after;
  int64_t extended_length(int64_t m) const { return before + m + after; }
};

// exact: the grid is equally spaced samples of exactly 1501 (no margins).
inline Margins grid_margins(int64_t m, bool exact) {
  if (exact) return {0, 0};
  const int64_t padded = m + 2 * kLeastMargin;
  const int64_t total = padded > kSpectrumLength ? padded : kSpectrumLength;
  const int64_t before = (total - m) / 2;
  return {before, total - m - before};
}

}  // namespace wsj
