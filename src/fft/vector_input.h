// What the bit-reversed copy (the first pass of a vector transform) reads:
// the values x[0..count-1] of a source, zeros beyond, gathered row by row
// into the groups of eight.
//
// Group q of eight takes the input values base + row * reversed(r),
// r = 0..7, base = rev(q), row = length / 8; they are gathered for W
// consecutive bases at once (lane l then serves group rev(base + l)).
//
// A source gives the input values it stands for, however they are formed
// (plain, or weighted by the Bluestein chirp):
//   Z vector(int32_T i) const      the W values i..i+W-1 (all present)
//   creal_T scalar(int32_T k) const  value k
//
// Part of the vector engine (fft/README.md): internal linkage only.
#pragma once

#include <cstdint>

#include "fft/vector_lanes.h"

namespace wsj {
namespace {

// Group r of the bit-reversed copy holds input row reversed(r), the three
// low bits mirrored.
constexpr int32_T kMirrored[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Interleaved complex values.
template <int W>
struct ComplexValues {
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
  // e[r] = the W values of row r from base: base + kMirrored[r] row
  // onwards.
  WSJ_VECTOR_INLINE void gather(int32_T base, Z (&e)[8]) const {
#pragma GCC unroll 8
    for (int32_T r = 0; r < 8; ++r) e[r] = at(base + kMirrored[r] * row);
  }
};

}  // namespace
}  // namespace wsj
