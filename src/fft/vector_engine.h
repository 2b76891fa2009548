// The vector radix-2 engine, written once for W lanes per register (W = 2:
// 128-bit registers, W = 4: 256-bit registers).
//
// Included by exactly one translation unit per instruction set.  Everything
// here has internal linkage, so an instantiation compiled for a wider
// instruction set can never be chosen by the linker for another unit.
//
// Values are held split: the real parts of W values in one register, their
// imaginary parts in another (in memory: blocks of four, see
// fft/vector_kernels.h).  Each lane computes one butterfly of the scalar
// kernel with the same operands:
//   t = w * bottom (products rounded, then summed), bottom = top - t,
//   top = t + top,
// the butterflies of offset 0 taking t = bottom unrotated.  From stage 4 on
// the lanes are W neighbouring offsets p of one stage; in stages 1 to 3,
// which run with the bit-reversed copy, they are W groups of eight.  Stages
// run three at a time per pass over the data, the early passes block by
// block while a block sits in cache; only the order of independent
// butterflies differs from the scalar kernel.
#pragma once

#include <cstdint>

#include "fft/vector_kernels.h"

// The building blocks below are small and called with constant arguments
// from the passes; inlined, their values stay in registers (the compiler's
// own estimate would keep some of them out of line and pass the values
// through memory).
#define WSJ_VECTOR_INLINE inline __attribute__((always_inline))

namespace wsj {
namespace {

typedef double f64x2 __attribute__((vector_size(16)));
typedef int64_t i64x2 __attribute__((vector_size(16)));
typedef double f64x4 __attribute__((vector_size(32)));
typedef int64_t i64x4 __attribute__((vector_size(32)));

constexpr int64_t kSignBit = INT64_MIN;
// The early passes run on blocks of up to 2^9 = 512 values (8 KB), which
// lie within one segment of a padded buffer and stay in a 32 KB first-level
// cache with their twiddles.
constexpr int32_T kBlockStages = 9;
static_assert((1 << kBlockStages) <= kSplitSegment, "blocks lie within one segment");
// Group r of the bit-reversed copy holds input row reversed(r), the three
// low bits mirrored.
constexpr int32_T kMirrored[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Where value j's real part lies in a split buffer (see fft/vector_kernels.h).
struct Layout {
  int32_T gap;  // blocks after each segment: 1 padded, 0 plain
  // (Unsigned: value indices are never negative, and shifts then need no
  // sign correction.)
  int32_T at(int32_T j) const {
    const auto u = static_cast<uint32_t>(j);
    return static_cast<int32_T>(8 * (u / 4 + static_cast<uint32_t>(gap) * (u / kSplitSegment)) + u % 4);
  }
};
constexpr Layout kPlain = {0};
constexpr Layout kPadded = {1};

template <int W>
struct Registers;
template <>
struct Registers<2> {
  using V = f64x2;
  using Bits = i64x2;
};
template <>
struct Registers<4> {
  using V = f64x4;
  using Bits = i64x4;
};

// The lane operations.  One template (no member is compiled before it is
// used), so a unit built without AVX never sees 256-bit code.
template <int W>
struct Lanes {
  using V = typename Registers<W>::V;
  using Bits = typename Registers<W>::Bits;

  static V load(const real_T *p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static void store(real_T *p, V v) { __builtin_memcpy(p, &v, sizeof v); }
  static V splat(real_T x) {
    if constexpr (W == 2) {
      return V{x, x};
    } else {
      return V{x, x, x, x};
    }
  }
  static V negate(V v) { return (V)((Bits)v ^ (Bits)splat(-0.0)); }
  // Lane 0 from a, the others from b.
  static V first_from(V a, V b) {
    if constexpr (W == 2) {
      return __builtin_shufflevector(a, b, 0, 3);
    } else {
      return __builtin_shufflevector(a, b, 0, 5, 6, 7);
    }
  }
  // W interleaved complex values x[0..W-1] as real and imaginary parts, and
  // back.  With four lanes: swap the middle 128-bit halves of the two
  // registers, then unpack within halves (no lane crossing beyond that).
  static void deinterleave(const creal_T *x, V &re, V &im) {
    V a;
    V b;
    __builtin_memcpy(&a, x, sizeof a);
    __builtin_memcpy(&b, x + W / 2, sizeof b);
    if constexpr (W == 2) {
      re = __builtin_shufflevector(a, b, 0, 2);
      im = __builtin_shufflevector(a, b, 1, 3);
    } else {
      const V low = __builtin_shufflevector(a, b, 0, 1, 4, 5);   // x0, x2
      const V high = __builtin_shufflevector(a, b, 2, 3, 6, 7);  // x1, x3
      re = __builtin_shufflevector(low, high, 0, 4, 2, 6);
      im = __builtin_shufflevector(low, high, 1, 5, 3, 7);
    }
  }
  static void interleave(V re, V im, creal_T *out) {
    V a;
    V b;
    if constexpr (W == 2) {
      a = __builtin_shufflevector(re, im, 0, 2);
      b = __builtin_shufflevector(re, im, 1, 3);
    } else {
      const V even = __builtin_shufflevector(re, im, 0, 4, 2, 6);  // x0, x2
      const V odd = __builtin_shufflevector(re, im, 1, 5, 3, 7);   // x1, x3
      a = __builtin_shufflevector(even, odd, 0, 1, 4, 5);
      b = __builtin_shufflevector(even, odd, 2, 3, 6, 7);
    }
    __builtin_memcpy(out, &a, sizeof a);
    __builtin_memcpy(out + W / 2, &b, sizeof b);
  }
  // The transpose of W registers a, b, (c, d) stored lane by lane: lane l's
  // values (a[l], b[l], ..) at out + at[l].
  WSJ_VECTOR_INLINE static void store_transposed(V a, V b, real_T *out, const int32_T *at) {
    static_assert(W == 2, "two lanes");
    store(out + at[0], __builtin_shufflevector(a, b, 0, 2));
    store(out + at[1], __builtin_shufflevector(a, b, 1, 3));
  }
  WSJ_VECTOR_INLINE static void store_transposed(V a, V b, V c, V d, real_T *out, const int32_T *at) {
    static_assert(W == 4, "four lanes");
    const V ab_even = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    const V ab_odd = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    const V cd_even = __builtin_shufflevector(c, d, 0, 4, 2, 6);
    const V cd_odd = __builtin_shufflevector(c, d, 1, 5, 3, 7);
    store(out + at[0], __builtin_shufflevector(ab_even, cd_even, 0, 1, 4, 5));
    store(out + at[1], __builtin_shufflevector(ab_odd, cd_odd, 0, 1, 4, 5));
    store(out + at[2], __builtin_shufflevector(ab_even, cd_even, 2, 3, 6, 7));
    store(out + at[3], __builtin_shufflevector(ab_odd, cd_odd, 2, 3, 6, 7));
  }
};

inline int32_T log2_of(int32_T power_of_two) { return __builtin_ctz(static_cast<uint32_t>(power_of_two)); }

inline int32_T reverse_bits(int32_T value, int32_T bits) {
  int32_T reversed = 0;
  for (int32_T b = 0; b < bits; ++b) reversed |= ((value >> b) & 1) << (bits - 1 - b);
  return reversed;
}

// The bit-reversed counter of `bits` bits one step on: add one at the top
// bit and carry downwards, that is, clear the run of ones at the top and set
// the zero below it (no loop, so no branch that depends on the carry).  Not
// to be called on the all-ones value.
inline int32_T next_reversed(int32_T reversed, int32_T bits) {
  const uint32_t top_aligned = ~static_cast<uint32_t>(reversed) << (32 - bits);
  const int32_T ones = __builtin_clz(top_aligned);  // the run of ones at the top
  const uint32_t flip = ((2u << ones) - 1) << (bits - 1 - ones);
  return static_cast<int32_T>(static_cast<uint32_t>(reversed) ^ flip);
}

// Offset of value p within a segment (p below kSplitSegment).
inline int32_T in_segment(int32_T p) { return 8 * (p / 4) + p % 4; }

// W complex values: real parts and imaginary parts.
template <int W>
struct Split {
  typename Lanes<W>::V re;
  typename Lanes<W>::V im;
};

template <int W, bool Conjugate>
struct Engine {
  using L = Lanes<W>;
  using V = typename L::V;
  using Z = Split<W>;
  WSJ_VECTOR_INLINE static Z load_z(const real_T *p) { return {L::load(p), L::load(p + 4)}; }
  WSJ_VECTOR_INLINE static void store_z(real_T *p, const Z &z) {
    L::store(p, z.re);
    L::store(p + 4, z.im);
  }

  // ---- Butterflies -------------------------------------------------------

  // t = w * z, w = c + i s from the forward tables:
  // (c re - s im, s re + c im), the scalar kernel's products and sums.  The
  // inverse runs on the forward tables: its sine is -s, and with
  // (-s) x = -(s x) and a - (-b) = a + b its products become
  // (c re + s im, c im - s re).
  WSJ_VECTOR_INLINE static Z rotate(const Z &z, V c, V s) {
    if constexpr (Conjugate) {
      return {c * z.re + s * z.im, c * z.im - s * z.re};
    } else {
      return {c * z.re - s * z.im, s * z.re + c * z.im};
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
  // First: lane 0 holds offset 0, whose twiddle is 1.
  template <bool First>
  WSJ_VECTOR_INLINE static void rotated_butterfly(Z &top, Z &bottom, V c, V s) {
    Z t = rotate(bottom, c, s);
    if constexpr (First) t = {L::first_from(bottom.re, t.re), L::first_from(bottom.im, t.im)};
    butterfly(top, bottom, t);
  }
  // Stage 1: a + b and a - b.
  WSJ_VECTOR_INLINE static void first_stage_butterfly(Z &a, Z &b) {
    const Z sum = {a.re + b.re, a.im + b.im};
    b = {a.re - b.re, a.im - b.im};
    a = sum;
  }

  // ---- Twiddles ------------------------------------------------------------

  // Twiddle k of a column in a pass table: W cosines, 4 doubles on the sines.
  static V tc(const real_T *tw, int32_T k) { return L::load(tw + 8 * k); }
  static V ts(const real_T *tw, int32_T k) { return L::load(tw + 8 * k + 4); }
  // The twiddles of the column of offsets p..p+W-1.
  template <int Radix>
  static const real_T *column_twiddles(const real_T *table, int32_T p) {
    return table + 8 * (Radix - 1) * (p / 4) + p % 4;
  }

  // ---- Groups of butterflies on values held in registers -------------------

  // Stages 1 to 3 of groups of eight consecutive positions e0..e7; the
  // twiddles of stage 2 (offset 1) and stage 3 (offsets 1..3) from the plan.
  WSJ_VECTOR_INLINE static void first_stages(Z &e0, Z &e1, Z &e2, Z &e3, Z &e4, Z &e5, Z &e6, Z &e7,
                           const real_T (*early)[8]) {
    first_stage_butterfly(e0, e1);
    first_stage_butterfly(e2, e3);
    first_stage_butterfly(e4, e5);
    first_stage_butterfly(e6, e7);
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

  // ---- Registers and memory --------------------------------------------------

  // e[k] = the W values at y + rows[k] (double offsets), and back; written
  // out so that the values stay in registers.
  template <int Count>
  WSJ_VECTOR_INLINE static void load_rows(Z (&e)[Count], const real_T *y, const int32_T (&rows)[Count]) {
    e[0] = load_z(y + rows[0]);
    e[1] = load_z(y + rows[1]);
    if constexpr (Count >= 4) {
      e[2] = load_z(y + rows[2]);
      e[3] = load_z(y + rows[3]);
    }
    if constexpr (Count == 8) {
      e[4] = load_z(y + rows[4]);
      e[5] = load_z(y + rows[5]);
      e[6] = load_z(y + rows[6]);
      e[7] = load_z(y + rows[7]);
    }
  }
  template <int Count>
  WSJ_VECTOR_INLINE static void store_rows(const Z (&e)[Count], real_T *y, const int32_T (&rows)[Count]) {
    store_z(y + rows[0], e[0]);
    store_z(y + rows[1], e[1]);
    if constexpr (Count >= 4) {
      store_z(y + rows[2], e[2]);
      store_z(y + rows[3], e[3]);
    }
    if constexpr (Count == 8) {
      store_z(y + rows[4], e[4]);
      store_z(y + rows[5], e[5]);
      store_z(y + rows[6], e[6]);
      store_z(y + rows[7], e[7]);
    }
  }

  // Where the rows k = 0..Count-1 of a column lie, k h values apart: value
  // g + p + k h of a group lies rows[k] doubles after value g + p (h is a
  // multiple of 4 dividing the segment length or a multiple of it).
  template <int Count>
  static void row_offsets(Layout layout, int32_T h, int32_T (&rows)[Count]) {
    for (int32_T k = 0; k < Count; ++k) rows[k] = layout.at(k * h);
  }

  // The groups of eight of the W lanes from e0..e7: lane l's values are the
  // positions 0..7 of the group starting at y + groups[l].
  WSJ_VECTOR_INLINE static void store_groups(const Z &e0, const Z &e1, const Z &e2, const Z &e3, const Z &e4, const Z &e5,
                           const Z &e6, const Z &e7, real_T *y, const int32_T (&groups)[W]) {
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
  WSJ_VECTOR_INLINE static void store_quarter(V a, V b, V c, V d, real_T *y, const int32_T (&groups)[W], int32_T offset) {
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

  // ---- Passes over memory --------------------------------------------------

  template <int Radix, bool First>
  static void column(real_T *y, const int32_T (&rows)[Radix], const real_T *tw) {
    Z e[Radix];
    load_rows(e, y, rows);
    if constexpr (Radix == 8) {
      radix8<First>(e, tw);
    } else if constexpr (Radix == 4) {
      radix4<First>(e, tw);
    } else {
      rotated_butterfly<First>(e[0], e[1], tc(tw, 0), ts(tw, 0));
    }
    store_rows(e, y, rows);
  }

  // One pass over values 0..count-1 of y, count a multiple of radix * h;
  // the columns of a row run in segments of contiguous blocks.
  template <int Radix>
  static void pass(real_T *y, int32_T count, const TwiddlePass &pass, Layout layout) {
    const int32_T h = pass.half;
    const real_T *const table = pass.table;
    int32_T rows[Radix];
    row_offsets(layout, h, rows);
    for (int32_T g = 0; g < count; g += Radix * h) {
      for (int32_T start = 0; start < h; start += kSplitSegment) {
        real_T *segment = y + layout.at(g + start);
        const int32_T end = h - start < kSplitSegment ? h - start : kSplitSegment;
        int32_T p = 0;
        if (start == 0) {
          column<Radix, true>(segment, rows, table);
          p = W;
        }
        // One column per iteration: unrolled, the compiler runs out of
        // registers and keeps more values in memory.
#pragma GCC unroll 1
        for (; p < end; p += W) {
          column<Radix, false>(segment + in_segment(p), rows, column_twiddles<Radix>(table, start + p));
        }
      }
    }
  }

  // Passes first..last-1 of the plan over values 0..count-1 of y.
  static void run_passes(real_T *y, int32_T count, const TwiddlePlan &plan, int32_T first, int32_T last,
                         Layout layout) {
    for (int32_T i = first; i < last; ++i) {
      const TwiddlePass &p = plan.passes[i];
      if (p.radix == 8) {
        pass<8>(y, count, p, layout);
      } else if (p.radix == 4) {
        pass<4>(y, count, p, layout);
      } else {
        pass<2>(y, count, p, layout);
      }
    }
  }

  // The last stage of a pass, counted from 1.
  static int32_T last_stage(const TwiddlePass &p) { return log2_of(p.half) + log2_of(p.radix); }

  // How many leading passes end within `limit` stages, and the block size
  // they span (at least the group of eight of the first three stages).
  static int32_T passes_within(const TwiddlePlan &plan, int32_T limit, int32_T *block) {
    int32_T count = 0;
    int32_T stages = 3;
    while (count < plan.pass_count && last_stage(plan.passes[count]) <= limit) {
      stages = last_stage(plan.passes[count]);
      ++count;
    }
    *block = 1 << stages;
    return count;
  }

  // ---- Inputs of the bit-reversed copy ----------------------------------

  // Group q of eight takes the input values base + row * reversed(r),
  // r = 0..7, base = rev(q); a source yields them for W consecutive bases.
  // Lane l then serves group rev(base + l).

  // A split buffer, all values present; those from `nonzero` on are known
  // to be zero and are not read.
  struct SplitSource {
    const real_T *x;
    Layout layout;
    int32_T nonzero;
    int32_T rows[8];
    bool live[8];
    void prepare(int32_T row) {
      for (int32_T r = 0; r < 8; ++r) {
        rows[r] = layout.at(kMirrored[r] * row);
        live[r] = kMirrored[r] * row < nonzero;
      }
    }
    WSJ_VECTOR_INLINE Z row_at(const real_T *at, int32_T r) const { return live[r] ? load_z(at + rows[r]) : Z{V{}, V{}}; }
    void gather(int32_T base, int32_T, Z (&e)[8]) const {
      const real_T *at = x + layout.at(base);
      e[0] = row_at(at, 0);
      e[1] = row_at(at, 1);
      e[2] = row_at(at, 2);
      e[3] = row_at(at, 3);
      e[4] = row_at(at, 4);
      e[5] = row_at(at, 5);
      e[6] = row_at(at, 6);
      e[7] = row_at(at, 7);
    }
  };
  // Interleaved complex values, x[0..count-1] present, zeros beyond.
  struct Interleaved {
    const creal_T *x;
    int32_T count;
    void prepare(int32_T) {}
    WSJ_VECTOR_INLINE Z at(int32_T i) const {
      if (i + W > count) return partial(i);
      Z z;
      L::deinterleave(x + i, z.re, z.im);
      return z;
    }
    // Values near or past the end: those present, zeros after them.
    __attribute__((noinline)) Z partial(int32_T i) const {
      real_T re[W] = {};
      real_T im[W] = {};
      for (int32_T l = 0; l < W && i + l < count; ++l) {
        re[l] = x[i + l].re;
        im[l] = x[i + l].im;
      }
      return {L::load(re), L::load(im)};
    }
    void gather(int32_T base, int32_T row, Z (&e)[8]) const {
      e[0] = at(base);
      e[1] = at(base + 4 * row);
      e[2] = at(base + 2 * row);
      e[3] = at(base + 6 * row);
      e[4] = at(base + row);
      e[5] = at(base + 5 * row);
      e[6] = at(base + 3 * row);
      e[7] = at(base + 7 * row);
    }
  };
  // Real samples x[0..count-1], zeros beyond; imaginary parts zero.
  struct Reals {
    const real_T *x;
    int32_T count;
    void prepare(int32_T) {}
    WSJ_VECTOR_INLINE Z at(int32_T i) const {
      if (i + W > count) return partial(i);
      return {L::load(x + i), V{}};
    }
    __attribute__((noinline)) Z partial(int32_T i) const {
      real_T re[W] = {};
      for (int32_T l = 0; l < W && i + l < count; ++l) re[l] = x[i + l];
      return {L::load(re), V{}};
    }
    void gather(int32_T base, int32_T row, Z (&e)[8]) const {
      e[0] = at(base);
      e[1] = at(base + 4 * row);
      e[2] = at(base + 2 * row);
      e[3] = at(base + 6 * row);
      e[4] = at(base + row);
      e[5] = at(base + 5 * row);
      e[6] = at(base + 3 * row);
      e[7] = at(base + 7 * row);
    }
  };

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

  // Bit-reversed copy of the groups q_begin..q_end-1 (and of their partner
  // groups q + rev(l)) fused with stages 1 to 3.
  template <class Source>
  static void first_pass(const Source &x, int32_T length, int32_T q_begin, int32_T q_end,
                         const TwiddlePlan &plan, real_T *y, Layout layout) {
    const int32_T row = length / 8;
    const int32_T bits = log2_of(length) - 3;
    int32_T offsets[W];
    lane_offsets(length, layout, offsets);
    int32_T base = reverse_bits(q_begin, bits);
    for (int32_T q = q_begin; q < q_end; ++q) {
      Z e[8];
      x.gather(base, row, e);
      first_stages(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], plan.early);
      int32_T groups[W];
      lane_groups(offsets, q, layout, groups);
      store_groups(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], y, groups);
      if (q + 1 < q_end) base = next_reversed(base, bits);
    }
  }

  // The first `passes` passes of a transform of `length` from the source
  // into the split buffer y: the bit-reversed copy with stages 1 to 3, then
  // the passes that fit a block, block by block while the block is in
  // cache (the copy fills W blocks at once), then the others over all of y.
  template <class Source>
  static void transform(Source x, int32_T length, int32_T passes, const TwiddlePlan &plan, real_T *y,
                        Layout layout) {
    x.prepare(length / 8);
    const int32_T widest = log2_of(length / W);
    int32_T block = 0;
    int32_T in_block = passes_within(plan, widest < kBlockStages ? widest : kBlockStages, &block);
    if (in_block > passes) in_block = passes;
    const int32_T groups = block / 8;
    const int32_T bits = log2_of(length) - 3;
    for (int32_T q = 0; q < length / (8 * W); q += groups) {
      first_pass(x, length, q, q + groups, plan, y, layout);
      for (int32_T l = 0; l < W; ++l) {
        // Each lane's groups form one block within one segment.
        const int32_T start = 8 * (q + reverse_bits(l, bits));
        run_passes(y + layout.at(start), block, plan, 0, in_block, kPlain);
      }
    }
    run_passes(y, length, plan, in_block, passes, layout);
  }

  // Passes first..last-1 in place on y, block by block as far as the
  // blocks reach.
  static void passes_in_place(real_T *y, int32_T length, int32_T first, int32_T last,
                              const TwiddlePlan &plan, Layout layout) {
    const int32_T stages = log2_of(length);
    int32_T block = 0;
    int32_T in_block = passes_within(plan, stages < kBlockStages ? stages : kBlockStages, &block);
    if (in_block > last) in_block = last;
    if (first < in_block) {
      for (int32_T b = 0; b < length; b += block) {
        run_passes(y + layout.at(b), block, plan, first, in_block, kPlain);
      }
    }
    run_passes(y, length, plan, first > in_block ? first : in_block, last, layout);
  }
};

// ---- Bluestein's algorithm ----------------------------------------------------

template <int W>
struct Bluestein {
  using L = Lanes<W>;
  using V = typename L::V;
  using Bits = typename L::Bits;
  using F = Engine<W, false>;
  using I = Engine<W, true>;
  using Z = typename F::Z;

  // a * b = (a.re b.re - a.im b.im, b.re a.im + a.re b.im).
  WSJ_VECTOR_INLINE static Z times(const Z &a, const Z &b) { return {a.re * b.re - a.im * b.im, b.re * a.im + a.re * b.im}; }
  // conj(w) * z = (w.re z.re + w.im z.im, w.re z.im - w.im z.re).
  WSJ_VECTOR_INLINE static Z conj_times(const Z &w, const Z &z) {
    return {w.re * z.re + w.im * z.im, w.re * z.im - w.im * z.re};
  }
  static creal_T conj_times(real_T w_re, real_T w_im, const creal_T &z) {
    return {w_re * z.re + w_im * z.im, w_re * z.im - w_im * z.re};
  }

  // The last three forward stages, the product with the chirp spectrum and
  // the first three inverse stages in one pass.  The inverse's bit-reversed
  // copy puts the eight values p + k M/8 of one forward column into one
  // group of eight, so each column stays in registers: lane l of the
  // columns p..p+W-1, p = rev(q), goes to group q + rev(l).  The plan's last
  // pass is these three forward stages.
  static void forward_product_inverse(const ChirpConvolution &c) {
    const int32_T length = c.length;
    const int32_T bits = log2_of(length) - 3;
    ColumnsToGroups work(c);
    // Column 0 (its twiddle 1) apart, so the loop has no branch on it.
    work.template step<true>(0, 0);
    int32_T p = 0;
    for (int32_T q = 1; q < length / (8 * W); ++q) {
      p = next_reversed(p, bits);
      work.template step<false>(q, p);
    }
  }

  // One step of forward_product_inverse: the columns p..p+W-1 to the groups
  // q + rev(l).
  struct ColumnsToGroups {
    const ChirpConvolution &c;
    const TwiddlePass &top;
    int32_T rows[8];
    int32_T offsets[W];
    explicit ColumnsToGroups(const ChirpConvolution &convolution)
        : c(convolution), top(convolution.plan.passes[convolution.plan.pass_count - 1]) {
      F::row_offsets(kPadded, c.length / 8, rows);
      I::lane_offsets(c.length, kPadded, offsets);
    }
    template <bool First>
    WSJ_VECTOR_INLINE void step(int32_T q, int32_T p) const {
      const int32_T at = kPadded.at(p);
      Z e[8];
      F::load_rows(e, c.spectrum + at, rows);
      F::template radix8<First>(e, First ? top.table : F::template column_twiddles<8>(top.table, p));
      // The products in place; position r of the inverse's group is row
      // reversed(r).
      const real_T *b = c.chirp_spectrum + at;
      e[0] = times(e[0], F::load_z(b + rows[0]));
      e[1] = times(e[1], F::load_z(b + rows[1]));
      e[2] = times(e[2], F::load_z(b + rows[2]));
      e[3] = times(e[3], F::load_z(b + rows[3]));
      e[4] = times(e[4], F::load_z(b + rows[4]));
      e[5] = times(e[5], F::load_z(b + rows[5]));
      e[6] = times(e[6], F::load_z(b + rows[6]));
      e[7] = times(e[7], F::load_z(b + rows[7]));
      I::first_stages(e[0], e[4], e[2], e[6], e[1], e[5], e[3], e[7], c.plan.early);
      int32_T groups[W];
      I::lane_groups(offsets, q, kPadded, groups);
      I::store_groups(e[0], e[4], e[2], e[6], e[1], e[5], e[3], e[7], c.convolution, groups);
    }
  };

  // The convolution values j..j+W-1 in v: those among the wanted ones
  // (n-1..2n-2) weighted (and divided) into out.
  // The constants of the output weighting, splat once per pass.
  struct OutputConstants {
    V scale;
    V n;
  };
  WSJ_VECTOR_INLINE static void output_row(const ChirpConvolution &c, const OutputConstants &k, const Z &v,
                                           int32_T j, creal_T *out) {
    const int32_T first = c.n - 1;
    const int32_T end = 2 * c.n - 1;
    if (j + W <= first || j >= end) return;
    if (j < first || j + W > end) {
      output_edge(c, v, j, out);
      return;
    }
    const Z w = {L::load(c.chirp_re + (j - first)), L::load(c.chirp_im + (j - first))};
    Z y = conj_times(w, Z{v.re * k.scale, v.im * k.scale});
    if (c.divide) y = divided(y, k.n);
    L::interleave(y.re, y.im, out + (j - first));
  }
  // A register on the edge of the wanted values: lane by lane.
  __attribute__((noinline)) static void output_edge(const ChirpConvolution &c, const Z &v, int32_T j,
                                                   creal_T *out) {
    const int32_T first = c.n - 1;
    const int32_T end = 2 * c.n - 1;
    real_T re[W];
    real_T im[W];
    L::store(re, v.re);
    L::store(im, v.im);
    for (int32_T l = 0; l < W; ++l) {
      const int32_T k = j + l - first;
      if (k < 0 || j + l >= end) continue;
      const creal_T scaled = {re[l] * c.scale, im[l] * c.scale};
      creal_T y = conj_times(c.chirp_re[k], c.chirp_im[k], scaled);
      if (c.divide) y = divided(y, static_cast<real_T>(c.n));
      out[k] = y;
    }
  }

  // Division by the length, exact zeros kept out of it: a zero imaginary
  // part, or a zero real part beside a non-zero imaginary one, becomes +0.0.
  WSJ_VECTOR_INLINE static Z divided(const Z &z, V n) {
    const Bits zero_re = (Bits)(z.re == V{});
    const Bits zero_im = (Bits)(z.im == V{});
    return {(V)((Bits)(z.re / n) & ~(zero_re & ~zero_im)), (V)((Bits)(z.im / n) & ~zero_im)};
  }
  static creal_T divided(const creal_T &z, real_T n) {
    if (z.im == 0.0) return {z.re / n, 0.0};
    if (z.re == 0.0) return {0.0, z.im / n};
    return {z.re / n, z.im / n};
  }

  // The last inverse pass (the plan's top three stages) fused with the
  // output weighting: each column is transformed in registers and only its
  // wanted rows are written; the convolution buffer itself is not updated.
  static void last_pass_to_output(const ChirpConvolution &c, creal_T *out) {
    const int32_T row = c.length / 8;
    const TwiddlePass &top = c.plan.passes[c.plan.pass_count - 1];
    const OutputConstants k = {L::splat(c.scale), L::splat(static_cast<real_T>(c.n))};
    int32_T rows[8];
    I::row_offsets(kPadded, row, rows);
    for (int32_T start = 0; start < row; start += kSplitSegment) {
      const real_T *segment = c.convolution + kPadded.at(start);
      const int32_T stop = row - start < kSplitSegment ? row - start : kSplitSegment;
      int32_T p = 0;
      if (start == 0) {
        output_column<true>(c, k, segment, rows, top.table, 0, out);
        p = W;
      }
      for (; p < stop; p += W) {
        output_column<false>(c, k, segment + in_segment(p), rows,
                             I::template column_twiddles<8>(top.table, start + p), start + p, out);
      }
    }
  }
  // The column's last stage makes only the wanted rows: fewer than half of
  // them are (the wanted values span at most half the length), and a
  // butterfly neither of whose rows is wanted is skipped.
  template <bool First>
  static void output_column(const ChirpConvolution &c, const OutputConstants &k, const real_T *column,
                            const int32_T (&rows)[8], const real_T *tw, int32_T j, creal_T *out) {
    const int32_T row = c.length / 8;
    Z e[8];
    I::load_rows(e, column, rows);
    I::template radix8_first_two<First>(e, tw);
    // Stage 4h: the pair (r, r + 4) gives the rows r and r + 4.
    output_pair<First>(c, k, e[0], e[4], tw, 3, j, row, out);
    output_pair<false>(c, k, e[1], e[5], tw, 4, j + row, row, out);
    output_pair<false>(c, k, e[2], e[6], tw, 5, j + 2 * row, row, out);
    output_pair<false>(c, k, e[3], e[7], tw, 6, j + 3 * row, row, out);
  }
  static bool wanted(const ChirpConvolution &c, int32_T j) { return j + W > c.n - 1 && j < 2 * c.n - 1; }
  // The butterfly t = w * bottom, top - t (row j + 4 row), t + top (row j).
  template <bool First>
  WSJ_VECTOR_INLINE static void output_pair(const ChirpConvolution &c, const OutputConstants &k, const Z &top,
                                            const Z &bottom, const real_T *tw, int32_T twiddle, int32_T j,
                                            int32_T row, creal_T *out) {
    const bool upper = wanted(c, j);
    const bool lower = wanted(c, j + 4 * row);
    if (!upper && !lower) return;
    Z t = I::rotate(bottom, I::tc(tw, twiddle), I::ts(tw, twiddle));
    if constexpr (First) t = {L::first_from(bottom.re, t.re), L::first_from(bottom.im, t.im)};
    if (lower) output_row(c, k, Z{top.re - t.re, top.im - t.im}, j + 4 * row, out);
    if (upper) output_row(c, k, Z{t.re + top.re, t.im + top.im}, j, out);
  }

  // The weighted input conj(w[k]) x[k] of Bluestein's algorithm, made as
  // the bit-reversed copy reads it (no buffer of its own): x[0..count-1]
  // real or complex, zero beyond; w the chirp's upper half.  Rows whose
  // values all lie at or beyond count are zero and not read.
  struct RealWeights {
    const real_T *w_re;
    const real_T *w_im;
    const real_T *x;
    WSJ_VECTOR_INLINE Z vector(int32_T k) const {
      const V v = L::load(x + k);
      return {L::load(w_re + k) * v, L::negate(L::load(w_im + k) * v)};
    }
    creal_T scalar(int32_T k) const { return {w_re[k] * x[k], -(w_im[k] * x[k])}; }
  };
  struct ComplexWeights {
    const real_T *w_re;
    const real_T *w_im;
    const creal_T *x;
    WSJ_VECTOR_INLINE Z vector(int32_T k) const {
      Z v;
      L::deinterleave(x + k, v.re, v.im);
      return conj_times(Z{L::load(w_re + k), L::load(w_im + k)}, v);
    }
    creal_T scalar(int32_T k) const { return conj_times(w_re[k], w_im[k], x[k]); }
  };
  template <class Weights>
  struct Weighted {
    Weights weights;
    int32_T count;
    int32_T rows[8];
    bool live[8];
    void prepare(int32_T row) {
      for (int32_T r = 0; r < 8; ++r) {
        rows[r] = kMirrored[r] * row;
        live[r] = rows[r] < count;
      }
    }
    WSJ_VECTOR_INLINE Z at(int32_T i) const {
      if (i + W <= count) return weights.vector(i);
      if (i >= count) return {V{}, V{}};
      return partial(i);
    }
    // The values at the end: those present, zeros after them.
    __attribute__((noinline)) Z partial(int32_T i) const {
      real_T re[W] = {};
      real_T im[W] = {};
      for (int32_T l = 0; l < W && i + l < count; ++l) {
        const creal_T z = weights.scalar(i + l);
        re[l] = z.re;
        im[l] = z.im;
      }
      return {L::load(re), L::load(im)};
    }
    WSJ_VECTOR_INLINE Z row_at(int32_T base, int32_T r) const {
      return live[r] ? at(base + rows[r]) : Z{V{}, V{}};
    }
    void gather(int32_T base, int32_T, Z (&e)[8]) const {
      e[0] = row_at(base, 0);
      e[1] = row_at(base, 1);
      e[2] = row_at(base, 2);
      e[3] = row_at(base, 3);
      e[4] = row_at(base, 4);
      e[5] = row_at(base, 5);
      e[6] = row_at(base, 6);
      e[7] = row_at(base, 7);
    }
  };

  template <class Source>
  static void convolve_from(const ChirpConvolution &c, const Source &source, creal_T *out) {
    F::transform(source, c.length, c.plan.pass_count - 1, c.plan, c.spectrum, kPadded);
    forward_product_inverse(c);
    I::passes_in_place(c.convolution, c.length, 0, c.plan.pass_count - 1, c.plan, kPadded);
    last_pass_to_output(c, out);
  }

  static void convolve_real(const ChirpConvolution &c, const real_T *x, int32_T count, creal_T *out) {
    convolve_from(c, Weighted<RealWeights>{{c.chirp_re, c.chirp_im, x}, count, {}, {}}, out);
  }
  static void convolve_complex(const ChirpConvolution &c, const creal_T *x, int32_T count, creal_T *out) {
    convolve_from(c, Weighted<ComplexWeights>{{c.chirp_re, c.chirp_im, x}, count, {}, {}}, out);
  }
};

// The last pass of a transform (the plan's top three stages) from the padded
// split buffer y into creal_T values, each component multiplied by scale
// unless it is 0.
template <int W, bool Conjugate>
void last_pass_interleaved(const real_T *y, int32_T length, const TwiddlePlan &plan, real_T scale,
                           creal_T *out) {
  using E = Engine<W, Conjugate>;
  using L = Lanes<W>;
  using V = typename L::V;
  using Z = Split<W>;
  const int32_T row = length / 8;
  const TwiddlePass &top = plan.passes[plan.pass_count - 1];
  const V factor = L::splat(scale);
  int32_T rows[8];
  E::row_offsets(kPadded, row, rows);
  for (int32_T start = 0; start < row; start += kSplitSegment) {
    const real_T *segment = y + kPadded.at(start);
    const int32_T stop = row - start < kSplitSegment ? row - start : kSplitSegment;
    for (int32_T p = 0; p < stop; p += W) {
      Z e[8];
      E::load_rows(e, segment + in_segment(p), rows);
      if (start + p == 0) {
        E::template radix8<true>(e, top.table);
      } else {
        E::template radix8<false>(e, E::template column_twiddles<8>(top.table, start + p));
      }
      for (int32_T k = 0; k < 8; ++k) {
        Z v = e[k];
        if (scale != 0.0) v = {v.re * factor, v.im * factor};
        L::interleave(v.re, v.im, out + start + p + k * row);
      }
    }
  }
}

// Forward or inverse transform into creal_T values through the padded split
// scratch (the passes' rows then avoid cache-set conflicts).
template <int W>
void transform(const creal_T *x, int32_T count, int32_T length, const TwiddlePlan &plan, bool conjugate,
               real_T *scratch, real_T scale, creal_T *y) {
  const int32_T used = count < length ? count : length;
  const int32_T passes = plan.pass_count - 1;
  if (conjugate) {
    using I = Engine<W, true>;
    I::transform(typename I::Interleaved{x, used}, length, passes, plan, scratch, kPadded);
    last_pass_interleaved<W, true>(scratch, length, plan, scale, y);
  } else {
    using F = Engine<W, false>;
    F::transform(typename F::Interleaved{x, used}, length, passes, plan, scratch, kPadded);
    last_pass_interleaved<W, false>(scratch, length, plan, scale, y);
  }
}

// The forward transform into the padded split form.
template <int W>
void transform_split(const creal_T *x, int32_T count, int32_T length, const TwiddlePlan &plan, real_T *y) {
  using F = Engine<W, false>;
  F::transform(typename F::Interleaved{x, count < length ? count : length}, length, plan.pass_count, plan, y,
               kPadded);
}

template <int W>
void transform_real(const real_T *x, int32_T count, int32_T length, const TwiddlePlan &plan, real_T *scratch,
                    creal_T *y) {
  using F = Engine<W, false>;
  F::transform(typename F::Reals{x, count < length ? count : length}, length, plan.pass_count - 1, plan, scratch,
               kPadded);
  last_pass_interleaved<W, false>(scratch, length, plan, 0.0, y);
}

template <int W>
constexpr VectorKernels kernels_of_width(const char *name) {
  return {name,
          &transform<W>,
          &transform_split<W>,
          &transform_real<W>,
          &Bluestein<W>::convolve_real,
          &Bluestein<W>::convolve_complex};
}

}  // namespace
}  // namespace wsj

#undef WSJ_VECTOR_INLINE
