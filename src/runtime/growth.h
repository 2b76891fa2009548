// Sizing rules of the dynamic arrays (elements named by the sizes, capacity
// after growth), shared with the routines that resize arrays and the tests.
#pragma once

#include <cstdint>

#include "wavelet_smooth_jni/types.h"

namespace wsj {

// The capacity field is a 32-bit count: no array holds more elements.
inline constexpr int32_T kMaximumCapacity = 2147483647;

// Elements named by `dims` sizes: their exact product, any negative or zero
// size giving none (no dimensions name one element).  A product beyond
// kMaximumCapacity comes back as kMaximumCapacity + 1, so the count never
// overflows whatever the sizes.
constexpr int64_t element_count(const int32_T *size, int32_T dims) {
  for (int32_T d = 0; d < dims; ++d) {
    if (size[d] <= 0) return 0;
  }
  constexpr int64_t kTooMany = int64_t{kMaximumCapacity} + 1;
  int64_t count = 1;
  for (int32_T d = 0; d < dims; ++d) {
    count *= size[d];  // below 2^31 * 2^31: no overflow
    if (count > kMaximumCapacity) return kTooMany;
  }
  return count;
}

// The same count for a caller's old element count: within 0 .. INT32_MAX.
constexpr int32_T element_count_32(const int32_T *size, int32_T dims) {
  const int64_t count = element_count(size, dims);
  return count > kMaximumCapacity ? kMaximumCapacity : static_cast<int32_T>(count);
}

// Capacity after making room for `needed` elements in a block of `capacity`:
// unchanged if it suffices, else doubled from at least 16 until it does;
// past 2^30 - 1 the next step is INT32_MAX (doubling would overflow).
constexpr int32_T grown_capacity(int32_T capacity, int32_T needed) {
  constexpr int32_T kMinimumCapacity = 16;
  constexpr int32_T kDoublingLimit = 1073741823;
  if (needed <= capacity) return capacity;
  int32_T grown = capacity > kMinimumCapacity ? capacity : kMinimumCapacity;
  while (grown < needed) grown = grown > kDoublingLimit ? kMaximumCapacity : 2 * grown;
  return grown;
}

}  // namespace wsj
