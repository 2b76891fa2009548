// The bits of a double, and the double of bits: values compared and keyed
// bit for bit (a NaN's payload, the sign of a zero).
#pragma once

#include <cstdint>
#include <cstring>

namespace wsio {

inline std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double value_of(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace wsio
