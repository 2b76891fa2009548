// The MODWT levels of a sequence where their filters lie inside it: no
// coefficient mixes the last samples with the first, as the periodic
// transform's do.
//
// With the symlet-4 taps h = dv1 (wavelet) and g = dv0 (scaling), V_0 = x and
// step 2^(j-1),
//   W_j[t] = sum over l = 0..7 of h[l] V_{j-1}[t - step l],
//   V_j[t] = sum over l = 0..7 of g[l] V_{j-1}[t - step l]    (in that order),
// defined for t >= first(j) = 7 (2^j - 1).  W_1 is the finest-level
// coefficient of the noise estimate (despike/noise_sigma.h).  For white
// noise of variance s^2, W_j has variance s^2 / 2^j.
#pragma once

#include <cstdint>

namespace wsj::report {

// First index of level j >= 1.
inline std::int64_t level_start(int j) { return 7 * ((std::int64_t{1} << j) - 1); }

// W_j and V_j at t = level_start(j) .. n - 1 from V_{j-1} (valid from
// level_start(j - 1)); the arrays are indexed by t like x, and smooth may not
// be previous.  Nothing is written when the level does not fit in n.
void interior_level(const double previous[], std::int64_t n, int j, double detail[], double smooth[]);

}  // namespace wsj::report
