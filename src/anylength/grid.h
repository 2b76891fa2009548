// The equally spaced grid an any-length spectrum is denoised on, and the
// margins put around it, under each edge rule.
//
// Exact edges (the rule of raman_denoise_any_length):
//   Grid length m:
//     n >= 1401 (1501 minus two least margins): m = n, the samples themselves
//               (resampled first when the axis is not equally spaced);
//     n <  1401: m = min(3 (n - 1) + 1, 1401), a natural cubic spline at most
//               three times finer than the samples.
//   Margins: at least 50 samples on each side, more to fill one 1501-sample
//   window when the grid is shorter; none around equally spaced samples of
//   exactly 1501, which raman_denoise takes as they are (its periodic
//   transforms then smooth each end together with the other).
//
// Mirrored edges (every spectrum gets margins, one pipeline call up to 1501
// samples):
//   Grid length m: as above below 1401 samples; from 1401 to 1501 samples
//   m = min(n, 1481), so that the grid and margins of at least 10 a side fit
//   one window (1482 to 1501 samples are resampled onto 1481 points); above
//   1501, m = n.
//   Margins: a grid of up to 1481 points is padded to one 1501-point window
//   (at least 10 a side); a longer grid gets 50 a side and is denoised in
//   windows.
//
// Why so: the pipeline's four wavelet levels and Savitzky-Golay filter act on
// fixed numbers of grid samples.  Stretching a short spectrum over all 1501
// samples moves its noise into the coarsest levels, where the thresholds are
// lowest, and lets it through; mirroring it unstretched leaves too little of
// the window to the spectrum itself for the baseline and peak-weight
// estimates.  At most three times finer, with margins, keeps the best of
// both; the margins also keep the periodic transforms' ends off the spectrum.
// Under mirrored edges the grid is levelled as well (margins.h), which lets
// 10 samples of margin do what 50 do without it, so that no spectrum up to
// 1501 samples needs a second window.
// (docs/quality-and-performance.md has the measurements.)
#pragma once

#include <cstdint>

#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/any_length.h"

namespace wsj {

// How the ends of a spectrum are treated (the public header's
// raman_denoise_edges, as the library's code sees it).
enum class EdgeRule {
  kExact,     // raman_denoise_any_length's rule: 1501 equally spaced samples as they are
  kMirrored,  // margins around every grid, levelled, one window up to 1501 samples
};

// The rule of a raman_denoise_edges value; false for any other value.
inline bool edge_rule_of(int edges, EdgeRule *rule) {
  if (edges == RAMAN_DENOISE_EDGES_EXACT) *rule = EdgeRule::kExact;
  else if (edges == RAMAN_DENOISE_EDGES_MIRRORED) *rule = EdgeRule::kMirrored;
  else return false;
  return true;
}

inline constexpr int64_t kMostRefinement = 3;
inline constexpr int64_t kLeastMargin = 50;
inline constexpr int64_t kLongestRefinedGrid = kSpectrumLength - 2 * kLeastMargin;
// Mirrored edges: the least margin of a grid denoised in one window.
inline constexpr int64_t kLeastWindowMargin = 10;
inline constexpr int64_t kLongestOneWindowGrid = kSpectrumLength - 2 * kLeastWindowMargin;

inline int64_t grid_length(int64_t n, EdgeRule rule = EdgeRule::kExact) {
  if (n >= kLongestRefinedGrid) {
    if (rule == EdgeRule::kMirrored && n <= kSpectrumLength && n > kLongestOneWindowGrid) {
      return kLongestOneWindowGrid;
    }
    return n;
  }
  const int64_t refined = kMostRefinement * (n - 1) + 1;
  return refined < kLongestRefinedGrid ? refined : kLongestRefinedGrid;
}

struct Margins {
  int64_t before;
  int64_t after;
  int64_t extended_length(int64_t m) const { return before + m + after; }
};

// pipeline_samples: the grid is equally spaced samples of exactly 1501 (no
// margins under exact edges).
inline Margins grid_margins(int64_t m, bool pipeline_samples, EdgeRule rule = EdgeRule::kExact) {
  if (rule == EdgeRule::kExact && pipeline_samples) return {0, 0};
  const bool one_window = rule == EdgeRule::kMirrored && m <= kLongestOneWindowGrid;
  const int64_t padded = m + 2 * kLeastMargin;
  const int64_t total = one_window || padded < kSpectrumLength ? kSpectrumLength : padded;
  const int64_t before = (total - m) / 2;
  return {before, total - m - before};
}

}  // namespace wsj
