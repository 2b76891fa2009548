// Structure in what the denoiser removed, beyond noise: the energy of the
// input minus the output that does not look like noise.
//
// Over the residual's levels j = 1..4 (interior_levels.h), the mean square
// of the coefficients less their robust variance (robust_variance.h), where
// positive, summed.  Noise, correlated or not, has both alike; a residual
// that holds band-shaped pieces (band tops cut, flanks moved) or a stretch
// of background moved has a few large coefficients, which the robust
// variance sets aside and the mean square counts.  It is the energy per
// sample by which the output likely departs from the signal, in the units
// of the spectrum squared.
#pragma once

#include <cstdint>

namespace wsj::report {

inline constexpr int kResidualLevels = 4;

// residual: n finite values (input - output); work holds 4 n values.  Levels
// that do not fit in n are left out.
double residual_structure(const double residual[], std::int64_t n, double work[]);

}  // namespace wsj::report
