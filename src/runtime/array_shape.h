// Shape helpers for the dynamic arrays the building blocks read and write.
//
// Resizing follows the growth protocol of the dynamic arrays: take the old
// element count, write the new sizes, then make room.  Lengths read from an
// argument are clamped to the elements it actually holds, so a malformed
// shape can never lead to a read past the block.
#pragma once

#include <cstdint>

#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

inline void make_room(DynArray_real_T *a, int32_T old_numel) { emxEnsureCapacity_real_T(a, old_numel); }
inline void make_room(DynArray_creal_T *a, int32_T old_numel) { emxEnsureCapacity_creal_T1(a, old_numel); }

template <typename Array>
int64_t element_count(const Array *a) {
  int64_t count = 1;
  for (int32_T d = 0; d < a->numDims; ++d) count *= a->size[d] > 0 ? a->size[d] : 0;
  return count;
}

// Resizes a to hold `count` elements along dimension `axis` (every other
// dimension 1).  An array with fewer dimensions than axis + 1 takes the count
// in its first dimension.
template <typename Array>
void resize_along(Array *a, int32_T axis, int32_T count) {
  const auto old_numel = static_cast<int32_T>(element_count(a));
  if (a->numDims <= axis) axis = 0;
  for (int32_T d = 0; d < a->numDims; ++d) a->size[d] = d == axis ? count : 1;
  make_room(a, old_numel);
}

// A one-dimensional result of `count` elements.
template <typename Array>
void resize_vector(Array *a, int32_T count) { resize_along(a, 0, count); }

// A 1 x count row.
template <typename Array>
void resize_row(Array *a, int32_T count) { resize_along(a, 1, count); }

// Number of values held along `axis`, at most the elements present.
template <typename Array>
int32_T extent_along(const Array *a, int32_T axis) {
  if (a->numDims < 1) return 0;
  if (a->numDims <= axis) axis = 0;
  const int32_T extent = a->size[axis] > 0 ? a->size[axis] : 0;
  const int64_t present = element_count(a);
  return extent < present ? extent : static_cast<int32_T>(present);
}

// Length of x read as a column (its first dimension).
template <typename Array>
int32_T column_length(const Array *a) { return extent_along(a, 0); }

// Number of columns of a row.
template <typename Array>
int32_T row_length(const Array *a) { return extent_along(a, 1); }

}  // namespace wsj
