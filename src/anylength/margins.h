// Margins around the grid before it is denoised: the pipeline's transforms
// are periodic, so each end of a 1501-sample window sees the other; margins
// keep those ends off the spectrum.
//
// The grid g[0..m-1] is extended by `before` samples in front and `after`
// behind with its detrended mirror image: along the chord through its first
// and last point, c(k) = g[0] + k (g[m-1] - g[0]) / (m - 1), the extension is
//   e(k) = c(k) + (g[i] - c(i)),   i = mirrored_index(k, m),
// the residual about the chord mirrored about both ends (folded as often as
// needed).  So the extension is continuous, keeps the spectrum's noise and
// background level, continues a straight line exactly, and keeps peaks
// upright (no mirrored peak turns into a dip).
#pragma once

#include <cstdint>

namespace wsj {

// Index into g[0..m-1] of position k (any integer; 0 is g[0]) mirrored about
// both ends: period 2 (m - 1), m >= 2.
int64_t mirrored_index(int64_t k, int64_t m);

// extended[0..before+m+after-1]: the extension, g itself, the extension.
void extend_with_margins(const double g[], int64_t m, int64_t before, int64_t after,
                         double extended[]);

}  // namespace wsj
