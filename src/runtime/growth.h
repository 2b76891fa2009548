// Capacity rule of the dynamic arrays, shared with the tests.
#pragma once

#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Capacity after making room for `needed` elements in a block of `capacity`:
// unchanged if it suffices, else doubled from at least 16 until it does;
// past 2^30 - 1 the next step is INT32_MAX (doubling would overflow).
constexpr int32_T grown_capacity(int32_T capacity, int32_T needed) {
  constexpr int32_T kMinimumCapacity = 16;
  constexpr int32_T kDoublingLimit = 1073741823;
  constexpr int32_T kMaximumCapacity = 2147483647;
  if (needed <= capacity) return capacity;
  int32_T grown = capacity > kMinimumCapacity ? capacity : kMinimumCapacity;
  while (grown < needed) grown = grown > kDoublingLimit ? kMaximumCapacity : 2 * grown;
  return grown;
}

}  // namespace wsj
