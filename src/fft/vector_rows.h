// Moving the values of the vector kernels between split buffers and
// registers: the rows of a column, and the groups of eight the bit-reversed
// copy writes.
//
// Part of the vector engine (fft/README.md): internal linkage only.
#pragma once

#include <cstdint>

#include "fft/bit_reversal.h"
#include "fft/vector_layout.h"
#include "fft/vector_lanes.h"

namespace wsj {
namespace {

template <int W>
struct Rows {
  using L = Lanes<W>;
  using V = typename L::V;
  using Z = Split<W>;

  // Where the rows k = 0..Count-1 of a column lie, k h values apart: value
  // g + p + k h of a group lies rows[k] doubles after value g + p (h is a
  // multiple of 4 dividing the segment length or a multiple of it).
  template <int Count>
  WSJ_VECTOR_INLINE static void offsets(Layout layout, int32_T h, int32_T (&rows)[Count]) {
#pragma GCC unroll 8
    for (int32_T k = 0; k < Count; ++k) rows[k] = layout.at(k * h);
  }

  // e[k] = the W values at y + rows[k] (double offsets), and back; written
  // out so that the values stay in registers.
  template <int Count>
  WSJ_VECTOR_INLINE static void load(Z (&e)[Count], const real_T *y, const int32_T (&rows)[Count]) {
    e[0] = load_split<W>(y + rows[0]);
    e[1] = load_split<W>(y + rows[1]);
    if constexpr (Count >= 4) {
      e[2] = load_split<W>(y + rows[2]);
      e[3] = load_split<W>(y + rows[3]);
    }
    if constexpr (Count == 8) {
      e[4] = load_split<W>(y + rows[4]);
      e[5] = load_split<W>(y + rows[5]);
      e[6] = load_split<W>(y + rows[6]);
      e[7] = load_split<W>(y + rows[7]);
    }
  }
  template <int Count>
  WSJ_VECTOR_INLINE static void store(const Z (&e)[Count], real_T *y, const int32_T (&rows)[Count]) {
    store_split<W>(y + rows[0], e[0]);
    store_split<W>(y + rows[1], e[1]);
    if constexpr (Count >= 4) {
      store_split<W>(y + rows[2], e[2]);
      store_split<W>(y + rows[3], e[3]);
    }
    if constexpr (Count == 8) {
      store_split<W>(y + rows[4], e[4]);
      store_split<W>(y + rows[5], e[5]);
      store_split<W>(y + rows[6], e[6]);
      store_split<W>(y + rows[7], e[7]);
    }
  }

  // Lane l of the bit-reversed copy serves group rev(base + l) = q + rev(l),
  // which starts at value 8 q + 8 rev(l).  With q below length/(8W) the
  // groups of one lane lie in one segment after 8 rev(l) or start at a
  // segment boundary, so the group's place is that of 8 rev(l) (`offsets`,
  // in doubles) plus that of 8 q.
  static void lane_offsets(int32_T length, Layout layout, int32_T (&offsets)[W]) {
    const int32_T bits = log2_of(length) - 3;
    for (int32_T l = 0; l < W; ++l) offsets[l] = layout.at(8 * reverse_bits(l, bits));
  }
  static void lane_groups(const int32_T (&offsets)[W], int32_T q, Layout layout, int32_T (&groups)[W]) {
    const int32_T base = layout.at(8 * q);
#pragma GCC unroll 4
    for (int32_T l = 0; l < W; ++l) groups[l] = base + offsets[l];
  }

  // The groups of eight of the W lanes from e0..e7: lane l's values are the
  // positions 0..7 of the group starting at y + groups[l].
  WSJ_VECTOR_INLINE static void store_groups(const Z &e0, const Z &e1, const Z &e2, const Z &e3, const Z &e4,
                                             const Z &e5, const Z &e6, const Z &e7, real_T *y,
                                             const int32_T (&groups)[W]) {
    if constexpr (W == 4) {
      // Positions 0..3 in the group's first block, 4..7 in its second.
      store_quarter(e0.re, e1.re, e2.re, e3.re, y, groups, 0);
      store_quarter(e0.im, e1.im, e2.im, e3.im, y, groups, 4);
      store_quarter(e4.re, e5.re, e6.re, e7.re, y, groups, 8);
      store_quarter(e4.im, e5.im, e6.im, e7.im, y, groups, 12);
    } else {
      store_pair(e0.re, e1.re, y, groups, 0);
      store_pair(e2.re, e3.re, y, groups, 2);
      store_pair(e0.im, e1.im, y, groups, 4);
      store_pair(e2.im, e3.im, y, groups, 6);
      store_pair(e4.re, e5.re, y, groups, 8);
      store_pair(e6.re, e7.re, y, groups, 10);
      store_pair(e4.im, e5.im, y, groups, 12);
      store_pair(e6.im, e7.im, y, groups, 14);
    }
  }
  WSJ_VECTOR_INLINE static void store_quarter(V a, V b, V c, V d, real_T *y, const int32_T (&groups)[W],
                                              int32_T offset) {
    if constexpr (W == 4) {
      const int32_T at[4] = {groups[0] + offset, groups[1] + offset, groups[2] + offset, groups[3] + offset};
      L::store_transposed(a, b, c, d, y, at);
    }
  }
  WSJ_VECTOR_INLINE static void store_pair(V a, V b, real_T *y, const int32_T (&groups)[W], int32_T offset) {
    if constexpr (W == 2) {
      const int32_T at[2] = {groups[0] + offset, groups[1] + offset};
      L::store_transposed(a, b, y, at);
    }
  }
};

}  // namespace
}  // namespace wsj
