// Robust noise scale of a residual sequence.
#pragma once

#include <cstdint>

#include "despike/constants.h"

namespace wsj::despike {

// Median of the m values v (reordered): the middle value, or the mean of the
// two middle values for an even m.  m >= 1.
double median_in_place(double v[], std::int64_t m);

// How the local spread enters the scale: over +-half_window samples around
// each block, weighted by `weight` (< 1: only noise clearly above the
// spectrum's typical noise raises the scale).
struct LocalSpread {
  std::int64_t half_window;
  double weight;
  std::int64_t block = kScaleBlock;  // samples that share one local spread
};

// scale[i] = max(global, weight * local(i), floor) for i = 0..n-1, from the
// residuals e (NaN marks a missing residual):
//   global   = 1.4826 * median |e| over the spectrum (the 80th percentile of
//              |e| / 1.2816 when that median is zero),
//   local(i) = 1.4826 * median |e| over the samples within half_window of
//              the centre of i's block of 16 (blocks start at 0),
// so the scale follows noise that grows along the spectrum but never drops
// below the spectrum's typical noise.  work holds n values.  With no finite
// residual every scale is `floor`.
void robust_scale(const double e[], std::int64_t n, double floor, const LocalSpread &local,
                  double work[], double scale[]);

// level[i] = median of the finite x[i-4..i+4] minus the lowest such median
// (NaN where there is none): the signal level of one spectrum that a spike of
// up to four samples does not lift.
void smoothed_level(const double x[], std::int64_t n, double level[]);

// flags[i] = 1 where |e[i]| exceeds kLocalOutlier times the median of the
// finite |e| over e[i-6..i+6] (a spike's own residuals, measured against
// the noise right beside it, whatever that noise is), else 0.
void mark_local_outliers(const double e[], std::int64_t n, std::uint8_t flags[]);

// Raises scale[i] to the noise of a photon-counting detector, whose variance
// grows with the signal: scale[i]^2 >= v0 + g * level[i], where
//   v0 = the global scale^2 of e (as robust_scale),
//   g  = median, over the samples whose level exceeds 20 global scales
//        (signal well above the noise), of (e^2 / 0.455 - v0) / level
//        (0.455: the median of e^2 / variance for Gaussian e);
// nothing is raised when fewer than kFewestBright samples are that bright
// (too few to tell noise growth from a spike's residuals) or g <= 0, so a
// spectrum whose noise does not grow keeps its scale.  e is NaN where a
// residual is not to be used (near a local outlier).  Bright bands then need a
// larger excess before they count as spikes.  work holds n values.
void raise_for_signal(const double level[], const double e[], std::int64_t n, double work[],
                      double scale[]);

}  // namespace wsj::despike
