// Axes for the any-length tests: equally spaced ones and a Raman-shift axis
// whose step grows smoothly by about 30 % across 150..3150 cm^-1.
#pragma once

#include <cstdint>
#include <vector>

namespace axes {

inline std::vector<double> equally_spaced(int64_t n, double first, double step) {
  std::vector<double> axis(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) axis[static_cast<std::size_t>(i)] = first + static_cast<double>(i) * step;
  return axis;
}

// Ascending, or the same shifts in descending order.
inline std::vector<double> uneven(int64_t n, bool descending = false) {
  std::vector<double> axis(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(descending ? n - 1 - i : i) / static_cast<double>(n - 1);
    axis[static_cast<std::size_t>(i)] = 150.0 + 3000.0 * (u + 0.15 * u * (1.0 - u));
  }
  return axis;
}

}  // namespace axes
