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
//
// Levelled (mirrored edges): the chord itself is taken out as well, and the
// window holds
//   e(k) = L + (g[i] - c(i)),   L = (g[0] + g[m-1]) / 2,
// the same residual about the level L through the middle of the chord.  The
// chord continued through the margins makes the window's two ends, where its
// periodic transforms join them, differ by the chord's rise over the whole
// window; levelled, they meet at the same level, so a few samples of margin
// keep the join off the spectrum.  The chord goes back on after denoising:
//   out(i) = (d(i) - L) + c(i)   for the denoised grid d.
#pragma once

#include <cstdint>

namespace wsj {

// Index into g[0..m-1] of position k (any integer; 0 is g[0]) mirrored about
// both ends: period 2 (m - 1), m >= 2.
int64_t mirrored_index(int64_t k, int64_t m);

// The chord through g[0] and g[m-1] (m >= 2) and the level of its middle.
struct Chord {
  double first;
  double slope;  // (g[m-1] - g[0]) / (m - 1)
  double level;  // (g[0] + g[m-1]) / 2
  double at(int64_t k) const { return first + slope * static_cast<double>(k); }
};
Chord chord_of(const double g[], int64_t m);

// extended[0..before+m+after-1]: the extension, g itself, the extension.
void extend_with_margins(const double g[], int64_t m, int64_t before, int64_t after,
                         double extended[]);

// The levelled window: L + (g[i] - c(i)) at every position, the grid's own
// included.  Returns the chord, which restore_chord puts back.
Chord extend_levelled(const double g[], int64_t m, int64_t before, int64_t after,
                      double extended[]);

// d[0..m-1] = (d[i] - L) + c(i): the denoised levelled grid back on its chord.
void restore_chord(const Chord &chord, int64_t m, double d[]);

}  // namespace wsj
