// The butterflies of the vector kernels on values held in registers.
//
// Each lane computes one butterfly of the scalar kernel (fft/radix2.h) with
// the same operands:
//   t = w * bottom (products rounded, then summed), bottom = top - t,
//   top = t + top,
// the butterflies of offset 0 taking t = bottom unrotated.  From stage 4 on
// the lanes are W neighbouring offsets p of one stage; in stages 1 to 3,
// which run with the bit-reversed copy, they are W groups of eight.
//
// Part of the vector engine (fft/README.md): internal linkage only.
#pragma once

#include <cstdint>

#include "fft/complex_products.h"
#include "fft/twiddle_plan.h"
#include "fft/vector_lanes.h"

namespace wsj {
namespace {

// Conjugate: the inverse transform, run on the forward plan.
template <int W, bool Conjugate>
struct Butterflies {
  using L = Lanes<W>;
  using V = typename L::V;
  using Z = Split<W>;

  // t = w * z with w = c + i s from the forward tables.  The inverse's sine
  // is -s, and with (-s) x = -(s x) and a - (-b) = a + b its product is
  // conj(w) * z.
  WSJ_VECTOR_INLINE static Z rotate(const Z &z, V c, V s) {
    if constexpr (Conjugate) {
      return conj_times(Z{c, s}, z);
    } else {
      return times(Z{c, s}, z);
    }
  }
  WSJ_VECTOR_INLINE static void butterfly(Z &top, Z &bottom, const Z &t) {
    bottom = {top.re - t.re, top.im - t.im};
    top = {t.re + top.re, t.im + top.im};
  }
  WSJ_VECTOR_INLINE static void unit_butterfly(Z &top, Z &bottom) {
    const Z t = bottom;
    butterfly(top, bottom, t);
  }
  // t = w * bottom, except in lane 0 of the first column (offset 0, whose
  // twiddle is 1).
  template <bool First>
  WSJ_VECTOR_INLINE static Z rotated(const Z &bottom, V c, V s) {
    Z t = rotate(bottom, c, s);
    if constexpr (First) t = {L::first_from(bottom.re, t.re), L::first_from(bottom.im, t.im)};
    return t;
  }
  template <bool First>
  WSJ_VECTOR_INLINE static void rotated_butterfly(Z &top, Z &bottom, V c, V s) {
    butterfly(top, bottom, rotated<First>(bottom, c, s));
  }
  // Stage 1: a + b and a - b.
  WSJ_VECTOR_INLINE static void first_stage_butterfly(Z &a, Z &b) {
    const Z sum = {a.re + b.re, a.im + b.im};
    b = {a.re - b.re, a.im - b.im};
    a = sum;
  }

  // Twiddle k of a column in a pass table: W cosines, 4 doubles on the sines.
  static V tc(const real_T *tw, int32_T k) { return L::load(tw + 8 * k); }
  static V ts(const real_T *tw, int32_T k) { return L::load(tw + 8 * k + 4); }
  // The twiddles of the column of offsets p..p+W-1.
  template <int Radix>
  static const real_T *column_twiddles(const real_T *table, int32_T p) {
    return table + 8 * (Radix - 1) * (p / 4) + p % 4;
  }

  // Stages 1 to 3 of groups of eight consecutive positions e0..e7; the
  // twiddles of stage 2 (offset 1) and stage 3 (offsets 1..3) from the plan.
  WSJ_VECTOR_INLINE static void first_stages(Z &e0, Z &e1, Z &e2, Z &e3, Z &e4, Z &e5, Z &e6, Z &e7,
                                             const real_T (*early)[8]) {
    first_stage_butterfly(e0, e1);
    first_stage_butterfly(e2, e3);
    first_stage_butterfly(e4, e5);
    first_stage_butterfly(e6, e7);
    second_and_third_stages(e0, e1, e2, e3, e4, e5, e6, e7, early);
  }
  // Stages 2 and 3 of first_stages.
  WSJ_VECTOR_INLINE static void second_and_third_stages(Z &e0, Z &e1, Z &e2, Z &e3, Z &e4, Z &e5, Z &e6, Z &e7,
                                                        const real_T (*early)[8]) {
    // Stage 2: offset 0 (twiddle 1) and offset 1.
    unit_butterfly(e0, e2);
    rotated_butterfly<false>(e1, e3, L::load(early[0]), L::load(early[0] + 4));
    unit_butterfly(e4, e6);
    rotated_butterfly<false>(e5, e7, L::load(early[0]), L::load(early[0] + 4));
    // Stage 3: offsets 0..3.
    unit_butterfly(e0, e4);
    rotated_butterfly<false>(e1, e5, L::load(early[1]), L::load(early[1] + 4));
    rotated_butterfly<false>(e2, e6, L::load(early[2]), L::load(early[2] + 4));
    rotated_butterfly<false>(e3, e7, L::load(early[3]), L::load(early[3] + 4));
  }

  // The stages of one pass on the positions p + k h, k = 0..radix-1, of a
  // group of radix * h; tw: the column's twiddles.
  template <bool First>
  WSJ_VECTOR_INLINE static void radix8(Z (&e)[8], const real_T *tw) {
    radix8_first_two<First>(e, tw);
    // Stage 4h: offset p + k h for the pair (k, k + 4).
    rotated_butterfly<First>(e[0], e[4], tc(tw, 3), ts(tw, 3));
    rotated_butterfly<false>(e[1], e[5], tc(tw, 4), ts(tw, 4));
    rotated_butterfly<false>(e[2], e[6], tc(tw, 5), ts(tw, 5));
    rotated_butterfly<false>(e[3], e[7], tc(tw, 6), ts(tw, 6));
  }
  // The stages h and 2h of radix8.
  template <bool First>
  WSJ_VECTOR_INLINE static void radix8_first_two(Z (&e)[8], const real_T *tw) {
    // Stage h: offset p in all four pairs.
    rotated_butterfly<First>(e[0], e[1], tc(tw, 0), ts(tw, 0));
    rotated_butterfly<First>(e[2], e[3], tc(tw, 0), ts(tw, 0));
    rotated_butterfly<First>(e[4], e[5], tc(tw, 0), ts(tw, 0));
    rotated_butterfly<First>(e[6], e[7], tc(tw, 0), ts(tw, 0));
    // Stage 2h: offset p (pairs 0-2, 4-6) and p + h (pairs 1-3, 5-7).
    rotated_butterfly<First>(e[0], e[2], tc(tw, 1), ts(tw, 1));
    rotated_butterfly<First>(e[4], e[6], tc(tw, 1), ts(tw, 1));
    rotated_butterfly<false>(e[1], e[3], tc(tw, 2), ts(tw, 2));
    rotated_butterfly<false>(e[5], e[7], tc(tw, 2), ts(tw, 2));
  }
  template <bool First>
  WSJ_VECTOR_INLINE static void radix4(Z (&e)[4], const real_T *tw) {
    rotated_butterfly<First>(e[0], e[1], tc(tw, 0), ts(tw, 0));
    rotated_butterfly<First>(e[2], e[3], tc(tw, 0), ts(tw, 0));
    rotated_butterfly<First>(e[0], e[2], tc(tw, 1), ts(tw, 1));
    rotated_butterfly<false>(e[1], e[3], tc(tw, 2), ts(tw, 2));
  }
  template <bool First>
  WSJ_VECTOR_INLINE static void radix2(Z (&e)[2], const real_T *tw) {
    rotated_butterfly<First>(e[0], e[1], tc(tw, 0), ts(tw, 0));
  }
  // The stages of a pass of `Radix` on one column.
  template <int Radix, bool First>
  WSJ_VECTOR_INLINE static void stages(Z (&e)[Radix], const real_T *tw) {
    if constexpr (Radix == 8) {
      radix8<First>(e, tw);
    } else if constexpr (Radix == 4) {
      radix4<First>(e, tw);
    } else {
      radix2<First>(e, tw);
    }
  }
};

}  // namespace
}  // namespace wsj
