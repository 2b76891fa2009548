// Independent reference computations and input generators for the tests.
//
// References are computed in long double from the defining formulas (direct
// DFT, direct convolution, normal equations, ...), never by the code under
// test.  Add a section per topic.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace reference {

// ---- Deterministic inputs ---------------------------------------------------

// Reproducible doubles in [lo, hi) from a 64-bit LCG; identical on every
// platform (built from integer bits only).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  double uniform(double lo = -1.0, double hi = 1.0) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    const double unit = static_cast<double>(state_ >> 11) * 0x1p-53;
    return lo + (hi - lo) * unit;
  }
  std::vector<double> uniform_vector(std::size_t n, double lo = -1.0, double hi = 1.0) {
    std::vector<double> v(n);
    for (auto &x : v) x = uniform(lo, hi);
    return v;
  }

 private:
  std::uint64_t state_;
};

}  // namespace reference
