// What the bit-reversed copy (the first pass of a vector transform) reads:
// the values x[0..count-1] of a source, zeros beyond, gathered row by row
// into the groups of eight.
//
// Group q of eight takes the input values base + row * reversed(r),
// r = 0..7, base = rev(q), row = length / 8; they are gathered for W
// consecutive bases at once (lane l then serves group rev(base + l)).
//
// Rows that lie wholly in the padding are known zeros: the copy of a group
// is specialised for the number of rows present (gather<Present>).
//
// A source gives the input values it stands for, however they are formed
// (plain, or weighted by the Bluestein chirp), and says whether it always
// holds fewer values than the transform (kShorterThanTransform):
//   Z vector(int32_T i) const      the W values i..i+W-1 (all present)
//   creal_T scalar(int32_T k) const  value k
//
// Part of the vector engine (fft/README.md): internal linkage only.
#pragma once

#include <cstdint>
#include <utility>

#include "fft/vector_lanes.h"

namespace wsj {
namespace {

// Group r of the bit-reversed copy holds input row reversed(r), the three
// low bits mirrored.
constexpr int32_T kMirrored[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Interleaved complex values.
template <int W>
struct ComplexValues {
  static constexpr bool kShorterThanTransform = false;
  const creal_T *x;
  WSJ_VECTOR_INLINE Split<W> vector(int32_T i) const {
    Split<W> z;
    Lanes<W>::deinterleave(x + i, z.re, z.im);
    return z;
  }
  creal_T scalar(int32_T k) const { return x[k]; }
};

// Real values: imaginary parts zero.
template <int W>
struct RealValues {
  static constexpr bool kShorterThanTransform = false;
  const real_T *x;
  WSJ_VECTOR_INLINE Split<W> vector(int32_T i) const { return {Lanes<W>::load(x + i), typename Lanes<W>::V{}}; }
  creal_T scalar(int32_T k) const { return {x[k], 0.0}; }
};

// The values x[0..count-1] of a source, zeros beyond (not read), for a
// transform whose rows are `row` values long.
template <int W, class Source>
struct PaddedInput {
  using Z = Split<W>;
  Source source;
  int32_T count;
  int32_T row;

  WSJ_VECTOR_INLINE Z at(int32_T i) const {
    if (i + W <= count) return source.vector(i);
    if (i >= count) return zero_split<W>();
    return partial(i);
  }
  // The values at the end: those present, zeros after them.
  __attribute__((noinline)) Z partial(int32_T i) const {
    real_T re[W] = {};
    real_T im[W] = {};
    for (int32_T l = 0; l < W && i + l < count; ++l) {
      const creal_T z = source.scalar(i + l);
      re[l] = z.re;
      im[l] = z.im;
    }
    return {Lanes<W>::load(re), Lanes<W>::load(im)};
  }
  // How many of the rows base + j row, j = 0..7, hold input values (the
  // rest lie wholly in the zero padding): those with base + j row < count.
  int32_T rows_present(int32_T base) const {
    if (base >= count) return 0;
    const int32_T present = (count - base + row - 1) / row;
    return present < 8 ? present : 8;
  }
  // e[r] = the W values of row kMirrored[r] from base (base + kMirrored[r]
  // row onwards), for a group with `Present` rows present: the rows below
  // the last present one are whole (row >= W), the last may reach into the
  // padding, and the others are zero without being read.  The zeros are
  // the padding's +0.0, so every butterfly on them computes exactly what it
  // would on values read from a padded buffer; known to the compiler, they
  // fold where that is exact (x - 0.0 is x, 0.0 + 0.0 is 0.0) and stay
  // where it is not (x + 0.0 turns -0.0 into +0.0).  With kAnyRows every
  // row is read through `at`, which finds out for itself.
  static constexpr int32_T kAnyRows = -1;
  template <int32_T Present>
  WSJ_VECTOR_INLINE void gather(int32_T base, Z (&e)[8]) const {
    gather_rows<Present>(base, e, std::make_integer_sequence<int32_T, 8>{});
  }
  template <int32_T Present, int32_T... R>
  WSJ_VECTOR_INLINE void gather_rows(int32_T base, Z (&e)[8], std::integer_sequence<int32_T, R...>) const {
    ((e[R] = row_values<Present, kMirrored[R]>(base)), ...);
  }
  template <int32_T Present, int32_T J>
  WSJ_VECTOR_INLINE Z row_values(int32_T base) const {
    if constexpr (Present == kAnyRows) {
      return at(base + J * row);
    } else if constexpr (J >= Present) {
      return zero_split<W>();
    } else if constexpr (J + 1 < Present) {
      return source.vector(base + J * row);
    } else {
      return at(base + J * row);
    }
  }
};

}  // namespace
}  // namespace wsj
