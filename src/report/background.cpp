// Background by peak clipping, its widest half-width from the tallest band.
#include "report/background.h"

#include <algorithm>
#include <cmath>

namespace wsj::report {
namespace {

constexpr std::int64_t kFirstDivisor = 40;  // first pass: P = n / 40
constexpr std::int64_t kLastDivisor = 10;   // P at most n / 10

// z = y clipped with half-widths widest, widest - 1, ..., 1.
void clip(const double y[], std::int64_t n, std::int64_t widest, double z[], double scratch[]) {
  std::copy(y, y + n, z);
  for (std::int64_t p = widest; p >= 1; --p) {
    std::copy(z, z + n, scratch);
    for (std::int64_t i = p; i < n - p; ++i) {
      z[i] = std::fmin(scratch[i], (scratch[i - p] + scratch[i + p]) * 0.5);
    }
  }
}

// Samples between the half-height crossings of the tallest band of y above
// z (the first greatest height; its run of samples above half of it).
std::int64_t tallest_band_width(const double y[], const double z[], std::int64_t n) {
  std::int64_t top = 0;
  for (std::int64_t i = 1; i < n; ++i) {
    if (y[i] - z[i] > y[top] - z[top]) top = i;
  }
  const double half = 0.5 * (y[top] - z[top]);
  std::int64_t first = top, last = top;
  while (first > 0 && y[first] - z[first] > half) --first;
  while (last < n - 1 && y[last] - z[last] > half) ++last;
  return last - first;
}

}  // namespace

void band_background(const double y[], std::int64_t n, double z[], double scratch[]) {
  const std::int64_t narrowest = std::max<std::int64_t>(1, n / kFirstDivisor);
  const std::int64_t widest = std::max<std::int64_t>(1, n / kLastDivisor);
  clip(y, n, narrowest, z, scratch);
  const std::int64_t width = tallest_band_width(y, z, n);
  clip(y, n, std::clamp((3 * width) / 2, narrowest, std::max(narrowest, widest)), z, scratch);
}

}  // namespace wsj::report
