// Seeded noisy spectra of any length for the any-length tests: bands of a
// few to some tens of samples on a sloping, curved background, with noise of
// a few percent of the tallest band.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "reference.h"

namespace testing_spectra {

inline std::vector<double> of_length(int64_t n, std::uint64_t seed) {
  reference::Random random(seed);
  const double last = static_cast<double>(n - 1);
  const int bands = 3 + static_cast<int>(n / 400);
  std::vector<double> centres, heights, widths;
  for (int b = 0; b < bands; ++b) {
    centres.push_back(random.uniform(0.05, 0.95) * last);
    heights.push_back(random.uniform(200.0, 1000.0));
    widths.push_back(random.uniform(2.0, 25.0));
  }
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / last;
    double value = 600.0 - 200.0 * t + 150.0 * t * t;
    for (int b = 0; b < bands; ++b) {
      const double u = (static_cast<double>(i) - centres[b]) / widths[b];
      value += heights[b] * std::exp(-u * u);
    }
    v[static_cast<std::size_t>(i)] = value + 25.0 * random.uniform();
  }
  return v;
}

}  // namespace testing_spectra
