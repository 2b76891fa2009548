// Noise standard deviation from the finest wavelet level.
#pragma once

#include <cstdint>

namespace wsj::despike {

// Level-1 MODWT detail coefficient of x at t >= 7 (the filter inside x):
// sum over l = 0..7 of dv1[l] * x[t - l], summed in that order.
double finest_detail_at(const double x[], std::int64_t t);

// sigma = (median |w| * sqrt 2) / 0.6745 over the level-1 MODWT detail
// coefficients w[t] = sum_{l=0..7} dv1[l] x[t - l], t = 7..n-1, whose window
// is finite; NaN when none is.  work holds n values.  n >= 8.
double finest_level_sigma(const double x[], std::int64_t n, double work[]);

}  // namespace wsj::despike
