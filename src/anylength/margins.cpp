// Detrended mirror margins around a grid.
#include "anylength/margins.h"

namespace wsj {

int64_t mirrored_index(int64_t k, int64_t m) {
  const int64_t period = 2 * (m - 1);
  int64_t phase = k % period;
  // The remainder takes the sign of k, so negative positions are shifted up: with m = 5, k = -2
  // gives phase 6, then index 2.
  if (phase < 0) phase += period;
  return phase < m ? phase : period - phase;
}

void extend_with_margins(const double g[], int64_t m, int64_t before, int64_t after,
                         double extended[]) {
  const double first = g[0];
  const double slope = (g[m - 1] - first) / static_cast<double>(m - 1);
  auto chord = [&](int64_t k) { return first + slope * static_cast<double>(k); };
  // For g = 0, 1, 4 the slope is 2; k = -1 mirrors to i = 1, whose residual is -1, giving -2 - 1 =
  // -3.
  auto mirrored = [&](int64_t k) {
    const int64_t i = mirrored_index(k, m);
    return chord(k) + (g[i] - chord(i));
  };
  for (int64_t j = 0; j < before; ++j) extended[j] = mirrored(j - before);
  for (int64_t i = 0; i < m; ++i) extended[before + i] = g[i];
  for (int64_t j = 0; j < after; ++j) extended[before + m + j] = mirrored(m + j);
}

}  // namespace wsj
