// The fields of binary64 values, read and written through their bits.
#pragma once

#include <cstdint>
#include <cstring>

namespace wsj::elementary {

inline constexpr double kInfinity = __builtin_inf();

inline uint64_t bits_of(double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double from_bits(uint64_t bits) {
  double x = 0.0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The biased exponent field (0 for zeros and subnormals, 2047 for
// infinities and NaNs).
inline int biased_exponent(double x) { return static_cast<int>((bits_of(x) >> 52) & 0x7FF); }

// 2^e for -1074 <= e <= 1023, exactly.
inline double power_of_two(int e) {
  if (e >= -1022) return from_bits(static_cast<uint64_t>(e + 1023) << 52);
  return from_bits(uint64_t{1} << (e + 1074));
}

// Number of bits of m (0 for m = 0).
inline int bit_length(uint64_t m) {
  int length = 0;
  while (m != 0) {
    ++length;
    m >>= 1;
  }
  return length;
}

}  // namespace wsj::elementary
