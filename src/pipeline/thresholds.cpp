// Level thresholds of the two wavelet shrinkage passes: a noise scale from
// the median absolute coefficient of the level, shrunk by 2^level.
#include "pipeline/stages.h"
#include "wavelet_smooth_jni/runtime.h"

namespace wsj {

namespace {
constexpr real_T kSqrt2 = 1.4142135623730951;
constexpr real_T kMadToSigma = 0.6745;  // median absolute deviation of a unit normal
constexpr real_T kLogSpectrumLength = 7.313886831633462;  // ln 1501, as a constant

real_T noise_scale(real_T median_magnitude) { return (median_magnitude * kSqrt2) / kMadToSigma; }
}  // namespace

real_T detail_threshold(real_T median_magnitude, real_T level_factor) {
  const real_T sigma = noise_scale(median_magnitude);
  real_T threshold = ((sigma * (sigma + sigma)) / level_factor) * kLogSpectrumLength;
  c_sqrt(&threshold);
  return threshold;
}

real_T fusion_threshold(real_T median_magnitude, real_T level_factor, real_T log_length) {
  const real_T sigma = noise_scale(median_magnitude);
  real_T threshold = log_length * ((sigma * (sigma + sigma)) / level_factor);
  c_sqrt(&threshold);
  return threshold;
}

}  // namespace wsj
