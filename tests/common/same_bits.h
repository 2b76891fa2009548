// Bit-for-bit equality of doubles: results that must be the same bits (signed
// zeros and NaN payloads included), not merely equal values.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

inline bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline bool same_bits(const double *a, const double *b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!same_bits(a[i], b[i])) return false;
  }
  return true;
}

inline bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && same_bits(a.data(), b.data(), a.size());
}
