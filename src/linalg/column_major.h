// Addressing of the flat column-major arrays the QR kernels share.
//
// The kernels pass 1-based positions between each other (position p is array
// element p - 1), so the conversion lives here once.
#pragma once

#include "wavelet_smooth_jni/types.h"

namespace wsj {

// The element at 1-based position `position` of `data`.
template <typename T>
constexpr T &at(T *data, int32_T position) {
  return data[position - 1];
}

// 1-based position of element (row, col), both counted from 1, in a
// column-major matrix whose leading dimension is `ld`.
constexpr int32_T position_of(int32_T row, int32_T col, int32_T ld) {
  return (col - 1) * ld + row;
}

}  // namespace wsj
