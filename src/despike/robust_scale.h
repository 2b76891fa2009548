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

// How the noise variance of a photon-counting detector grows with the
// signal: variance = low_variance + gain * (level - low_level) above
// low_level, from residuals e of that noise (NaN where a residual is not to
// be used, near a local outlier) and the signal level at each sample (0 at
// the spectrum's lowest):
//   low_variance = the scale^2 (as robust_scale's global one) of the
//                  residuals of the dimmest kDimShare of the samples,
//                  low_level their median level,
//   gain = median, over the samples whose level exceeds low_level by 20
//          global scales of e (signal well above the noise), of
//          (e^2 / 0.455 - low_variance) / (level - low_level)
//          (0.455: the median of e^2 / variance for Gaussian e).
// The noise of the dimmest samples, not the spectrum's typical noise, is
// where the growth starts: on a sloping or humped background most samples
// lie well above the lowest, and measured from their typical noise the
// growth up to a band's top came out several times too small.
// grows is false (nothing to raise) when fewer than kFewestBright samples
// are that bright (too few to tell noise growth from a spike's residuals)
// or gain <= 0.  global_variance: the global scale^2 of all of e.  work
// holds 2 n values.
struct NoiseGrowth {
  double global_variance = 0.0;
  double low_variance = 0.0;
  double low_level = 0.0;
  double gain = 0.0;
  bool grows = false;
};
NoiseGrowth noise_growth(const double level[], const double e[], std::int64_t n, double work[]);

// Raises scale[i] to sqrt(low_variance + gain * max(0, level[i] -
// low_level)) where level[i] is finite (bright bands then need a larger
// excess before they count as spikes), or where the noise does not grow to
// sqrt(global_variance): the noise that the residuals e show (the scale
// being raised may come from other residuals, which a regular ripple can
// leave at zero almost everywhere).
void raise_for_growth(const NoiseGrowth &growth, const double level[], std::int64_t n, double scale[]);

// The growth of residuals e whose noise is that of a spectrum x (growth
// of_x, from x's own residuals) times a constant: the variances of of_x in
// the proportion of e's global scale^2 to of_x's global_variance, the same
// levels.  A scene's residuals against the neighbours follow the
// spectrum's own noise so; judged from them directly, the growth would
// take in their misfit on bright bands (a band's intensity differs a
// little from spectrum to spectrum) and the spikes, which sit on bands more
// often than not.  work holds n values.
NoiseGrowth proportional_growth(const NoiseGrowth &of_x, const double e[], std::int64_t n, double work[]);
// The same for residuals whose global scale^2 is global_variance.
NoiseGrowth proportional_growth(const NoiseGrowth &of_x, double global_variance);

}  // namespace wsj::despike
