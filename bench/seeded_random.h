// Seeded random numbers for the quality benchmarks: splitmix64, the same
// stream on every platform, so that every run draws the same spectra.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bench {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // Uniform on [lo, hi).
  double uniform(double lo = 0.0, double hi = 1.0) {
    state_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return lo + (hi - lo) * (static_cast<double>(z >> 11) * 0x1p-53);
  }
  double log_uniform(double lo, double hi) { return lo * std::pow(hi / lo, uniform()); }
  // 0 .. count - 1, equally likely.
  int below(int count) { return std::min(count - 1, static_cast<int>(uniform() * count)); }
  // Standard normal (Box-Muller).
  double normal() {
    const double u1 = uniform(0.0, 1.0) + 0x1p-60;
    const double u2 = uniform(0.0, 1.0);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }

 private:
  uint64_t state_;
};

}  // namespace bench
