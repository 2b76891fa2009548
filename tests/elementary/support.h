// Shared pieces of the elementary-function tests: reproducible arguments and
// a comparison of whole sweeps against MPFR that reports the first
// disagreements.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "mpfr_reference.h"

namespace elementary_test {

// splitmix64: the same sequence on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high): 53 random bits scaled.
  double uniform(double low, double high) {
    return low + (high - low) * (static_cast<double>(next() >> 11) * 0x1p-53);
  }
  // Magnitudes spread evenly over the binades [2^low, 2^high), random sign
  // when `signed_values`.
  double binades(int low, int high, bool signed_values) {
    const int exponent = low + static_cast<int>(next() % static_cast<uint64_t>(high - low));
    const double mantissa = 1.0 + static_cast<double>(next() >> 12) * 0x1p-52;
    const double v = std::ldexp(mantissa, exponent);
    return signed_values && (next() & 1) ? -v : v;
  }

 private:
  uint64_t state_;
};

inline uint64_t bits(double x) {
  uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Same double, bit for bit (NaNs: any NaN matches any NaN).
inline bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b); }

// Counts disagreements of one sweep and keeps the first few for the report.
class Disagreements {
 public:
  void check(double argument, double got, double expected) {
    ++checked_;
    if (same(got, expected)) return;
    if (++count_ <= 5) {
      char line[160];
      std::snprintf(line, sizeof line, "\n  f(%a) = %a, correctly rounded %a", argument, got, expected);
      examples_ += line;
    }
  }
  void expect_none(const char *what) const {
    EXPECT_EQ(count_, 0) << what << ": " << count_ << " of " << checked_ << " arguments differ:" << examples_;
  }

 private:
  long checked_ = 0;
  long count_ = 0;
  std::string examples_;
};

}  // namespace elementary_test
