// Noise standard deviation from the finest wavelet level.
#pragma once

#include <cstdint>

namespace wsj::despike {

// sigma = (median |w| * sqrt 2) / 0.6745 over the level-1 MODWT detail
// coefficients w[t] = sum_{l=0..7} dv1[l] x[t - l], t = 7..n-1, whose window
// is finite; NaN when none is.  work holds n values.  n >= 8.
double finest_level_sigma(const double x[], std::int64_t n, double work[]);

}  // namespace wsj::despike
