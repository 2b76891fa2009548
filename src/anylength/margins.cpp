// Detrended mirror margins around a grid, and the levelled window.
#include "anylength/margins.h"

namespace wsj {

int64_t mirrored_index(int64_t k, int64_t m) {
  const int64_t period = 2 * (m - 1);
  int64_t phase = k % period;
  // The remainder takes the sign of k, so positions before g[0] need one period added. With m = 4
  // the period is 6: k = -1 gives 5, then index 1; k = 4 gives index 2.
  if (phase < 0) phase += period;
  return phase < m ? phase : period - phase;
}

Chord chord_of(const double g[], int64_t m) {
  const double first = g[0];
  const double last = g[m - 1];
  return {first, (last - first) / static_cast<double>(m - 1), 0.5 * (first + last)};
}

void extend_with_margins(const double g[], int64_t m, int64_t before, int64_t after,
                         double extended[]) {
  const Chord chord = chord_of(g, m);
  auto mirrored = [&](int64_t k) {
    const int64_t i = mirrored_index(k, m);
    // The chord is taken at the unfolded k, the residual at the folded i. For g = {1, 2, 4} and k
    // = -1: -0.5 + (2 - 2.5) = -1.
    return chord.at(k) + (g[i] - chord.at(i));
  };
  for (int64_t j = 0; j < before; ++j) extended[j] = mirrored(j - before);
  for (int64_t i = 0; i < m; ++i) extended[before + i] = g[i];
  for (int64_t j = 0; j < after; ++j) extended[before + m + j] = mirrored(m + j);
}

Chord extend_levelled(const double g[], int64_t m, int64_t before, int64_t after,
                      double extended[]) {
  const Chord chord = chord_of(g, m);
  const int64_t total = before + m + after;
  for (int64_t j = 0; j < total; ++j) {
    const int64_t i = mirrored_index(j - before, m);
    extended[j] = chord.level + (g[i] - chord.at(i));
  }
  return chord;
}

void restore_chord(const Chord &chord, int64_t m, double d[]) {
  // Index 0 must be the grid's first point, not the window's, because the chord counts from g[0].
  for (int64_t i = 0; i < m; ++i) d[i] = (d[i] - chord.level) + chord.at(i);
}

}  // namespace wsj
