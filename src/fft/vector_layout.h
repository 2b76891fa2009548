// Where the values of a split buffer lie (fft/vector_kernels.h), and the
// walk over the columns of a row that every pass makes.
//
// Part of the vector engine (fft/README.md): internal linkage only.
#pragma once

#include <cstdint>
#include <type_traits>

#include "fft/vector_kernels.h"
#include "fft/vector_lanes.h"

namespace wsj {
namespace {

// Where value j's real part lies in a split buffer.
struct Layout {
  int32_T gap;  // blocks after each segment: 1 padded, 0 plain
  // (Unsigned: value indices are never negative, and shifts then need no
  // sign correction.)
  constexpr int32_T at(int32_T j) const {
    const auto u = static_cast<uint32_t>(j);
    return static_cast<int32_T>(8 * (u / 4 + static_cast<uint32_t>(gap) * (u / kSplitSegment)) + u % 4);
  }
};
constexpr Layout kPlain = {0};
constexpr Layout kPadded = {1};

// The shape of a pass over a split buffer: its half-span h (the rows of a
// column lie h values apart) and the buffer's layout.  Known at run time,
// or fixed in the code for the passes the fixed transforms make (4096
// points: half-spans 8 and 64 in blocks, 512 over the padded buffer), whose
// row offsets and column walk are then constants.
struct RunTimeShape {
  int32_T half;
  Layout layout;
};
template <int32_T Half, int32_T Gap>
struct FixedShape {
  static constexpr int32_T half = Half;
  static constexpr Layout layout = {Gap};
};

// Offset of value p within a segment (p below kSplitSegment).
inline int32_T in_segment(int32_T p) { return 8 * (p / 4) + p % 4; }

template <bool First>
using IsFirst = std::integral_constant<bool, First>;

// The columns of the values 0..count-1 of a row starting at y (count a
// multiple of W), W neighbouring values each: they run in segments of
// contiguous blocks.  column(first, at, p) is called for the column of
// values p..p+W-1, whose first real part is at `at`; first is
// IsFirst<true> for the column of value 0 (its twiddle is 1),
// IsFirst<false> for the others.
template <int W, class Real, class Column>
WSJ_VECTOR_INLINE void for_each_column(Real *y, int32_T count, Layout layout, Column &&column) {
  for (int32_T start = 0; start < count; start += kSplitSegment) {
    Real *segment = y + layout.at(start);
    const int32_T end = count - start < kSplitSegment ? count - start : kSplitSegment;
    int32_T p = 0;
    if (start == 0) {
      column(IsFirst<true>{}, segment, 0);
      p = W;
    }
    // One column per iteration: unrolled, the compiler runs out of
    // registers and keeps more values in memory.
#pragma GCC unroll 1
    for (; p < end; p += W) column(IsFirst<false>{}, segment + in_segment(p), start + p);
  }
}

}  // namespace
}  // namespace wsj
