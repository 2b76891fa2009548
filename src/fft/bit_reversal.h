// Index arithmetic of the bit-reversed order, shared by the scalar kernel
// and the vector kernels.
//
// Internal linkage (the vector kernel units include this, see
// fft/README.md); the functions are small enough to inline everywhere.
#pragma once

#include <cstdint>

#include "wavelet_smooth_jni/types.h"

namespace wsj {
namespace {

inline int32_T log2_of(int32_T power_of_two) { return __builtin_ctz(static_cast<uint32_t>(power_of_two)); }

// `value` with its low `bits` bits in the opposite order.
inline int32_T reverse_bits(int32_T value, int32_T bits) {
  int32_T reversed = 0;
  for (int32_T b = 0; b < bits; ++b) reversed |= ((value >> b) & 1) << (bits - 1 - b);
  return reversed;
}

// The bit-reversed counter of `bits` bits (1 to 31) one step on: add one at
// the top bit and carry downwards, that is, clear the run of ones at the top
// and set the zero below it (no loop, so no branch that depends on the
// carry).  Not to be called on the all-ones value.
inline int32_T next_reversed(int32_T reversed, int32_T bits) {
  const uint32_t top_aligned = ~static_cast<uint32_t>(reversed) << (32 - bits);
  const int32_T ones = __builtin_clz(top_aligned);  // the run of ones at the top
  const uint32_t flip = ((2u << ones) - 1) << (bits - 1 - ones);
  return static_cast<int32_T>(static_cast<uint32_t>(reversed) ^ flip);
}

}  // namespace
}  // namespace wsj
