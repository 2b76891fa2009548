// The vector radix-2 engine, written once for W complex values per register
// (W = 1: 128-bit registers, W = 2: 256-bit registers).
//
// Included by exactly one translation unit per instruction set.  Everything
// here has internal linkage, so an instantiation compiled for a wider
// instruction set can never be chosen by the linker for another unit.
//
// Layout: interleaved (re, im) values, as in creal_T arrays.  One register
// holds the same butterfly position of W neighbouring offsets p (passes of
// stage 4 on) or of W groups (stages 1 to 3, fused with the bit-reversed
// copy).  Every butterfly is the scalar one:
//   t = w * bottom (products rounded, then summed), bottom = top - t,
//   top = t + top,
// with the twiddle-1 butterflies of offset 0 taking t = bottom unrotated.
// Stages run three at a time in one pass over the data, the early passes
// block by block while a block sits in cache; only the order of independent
// butterflies differs from the scalar kernel.
#pragma once

#include <cstdint>

#include "fft/vector_kernels.h"

namespace wsj {
namespace {

typedef double f64x2 __attribute__((vector_size(16)));
typedef int64_t i64x2 __attribute__((vector_size(16)));
typedef double f64x4 __attribute__((vector_size(32)));
typedef int64_t i64x4 __attribute__((vector_size(32)));

constexpr int64_t kSignBit = INT64_MIN;
// Complex values per block of the early passes: W blocks of 8 KB stay in a
// 32 KB first-level cache together with their twiddles.  A block lies within
// one segment of a padded buffer.
constexpr int32_T kBlockStages = 9;
static_assert((1 << kBlockStages) <= kLayoutSegment, "blocks are contiguous");

// Where value i of a buffer lives: i + gap * (i / kLayoutSegment).  The
// padded buffers of Bluestein's algorithm (gap kLayoutGap) keep rows that
// lie a multiple of 4 KB apart out of the same cache set.
struct Layout {
  int32_T gap;
  int32_T at(int32_T i) const { return i + gap * (i / kLayoutSegment); }
};
constexpr Layout kContiguous = {0};
constexpr Layout kPadded = {kLayoutGap};

template <int W>
struct Registers;
template <>
struct Registers<1> {
  using V = f64x2;
  using Bits = i64x2;
};
template <>
struct Registers<2> {
  using V = f64x4;
  using Bits = i64x4;
};

// The lane operations.  Written as one template (no member is compiled
// before it is used), so a unit built without AVX never sees 256-bit code.
template <int W>
struct Pack {
  using V = typename Registers<W>::V;
  using Bits = typename Registers<W>::Bits;

  // {even, odd} repeated over the lanes: even lanes hold real parts.
  static constexpr Bits alternate(int64_t even, int64_t odd) {
    if constexpr (W == 1) {
      return Bits{even, odd};
    } else {
      return Bits{even, odd, even, odd};
    }
  }
  static constexpr Bits kNegateReal = alternate(kSignBit, 0);
  static constexpr Bits kNegateImag = alternate(0, kSignBit);
  static constexpr Bits kImagLanes = alternate(0, -1);

  static V swap(V v) {
    if constexpr (W == 1) {
      return __builtin_shufflevector(v, v, 1, 0);
    } else {
      return __builtin_shufflevector(v, v, 1, 0, 3, 2);
    }
  }
  static V real_parts(V v) {
    if constexpr (W == 1) {
      return __builtin_shufflevector(v, v, 0, 0);
    } else {
      return __builtin_shufflevector(v, v, 0, 0, 2, 2);
    }
  }
  static V imag_parts(V v) {
    if constexpr (W == 1) {
      return __builtin_shufflevector(v, v, 1, 1);
    } else {
      return __builtin_shufflevector(v, v, 1, 1, 3, 3);
    }
  }
  // One complex value in every lane pair.
  static V splat_pair(const real_T *pair) {
    f64x2 v;
    __builtin_memcpy(&v, pair, sizeof v);
    if constexpr (W == 1) {
      return v;
    } else {
      return __builtin_shufflevector(v, v, 0, 1, 0, 1);
    }
  }
  static V splat(real_T v) {
    if constexpr (W == 1) {
      return V{v, v};
    } else {
      return V{v, v, v, v};
    }
  }
  // The register that holds offset 0: its butterfly multiplies by 1, so it
  // takes the unrotated value (W = 2: offset 1 beside it takes the rotated).
  static V unit_first(V unrotated, V rotated) {
    if constexpr (W == 1) {
      (void)rotated;
      return unrotated;
    } else {
      return __builtin_shufflevector(unrotated, rotated, 0, 1, 6, 7);
    }
  }
  static V real_samples(real_T a, real_T b) {
    if constexpr (W == 1) {
      (void)b;
      return V{a, 0.0};
    } else {
      return V{a, 0.0, b, 0.0};
    }
  }
  static V doubled_samples(const real_T *x) {
    if constexpr (W == 1) {
      return V{x[0], x[0]};
    } else {
      return V{x[0], x[0], x[1], x[1]};
    }
  }
  static V first_complex(const creal_T &z) {
    if constexpr (W == 1) {
      return V{z.re, z.im};
    } else {
      return V{z.re, z.im, 0.0, 0.0};
    }
  }
  // Lane pair w goes to out_w (W = 1: out_1 is unused).
  static void store_lanes(creal_T *out_0, creal_T *out_1, V v) {
    if constexpr (W == 1) {
      (void)out_1;
      __builtin_memcpy(out_0, &v, sizeof v);
    } else {
      const f64x2 low = __builtin_shufflevector(v, v, 0, 1);
      const f64x2 high = __builtin_shufflevector(v, v, 2, 3);
      __builtin_memcpy(out_0, &low, sizeof low);
      __builtin_memcpy(out_1, &high, sizeof high);
    }
  }
};

inline int32_T log2_of(int32_T power_of_two) { return __builtin_ctz(static_cast<uint32_t>(power_of_two)); }

inline int32_T reverse_bits(int32_T value, int32_T bits) {
  int32_T reversed = 0;
  for (int32_T b = 0; b < bits; ++b) reversed |= ((value >> b) & 1) << (bits - 1 - b);
  return reversed;
}

// The bit-reversed counter of `bits` bits one step on: add one at the top
// bit and carry downwards.  Not to be called on the all-ones value.
inline int32_T next_reversed(int32_T reversed, int32_T bits) {
  int32_T bit = 1 << bits;
  do {
    bit >>= 1;
    reversed ^= bit;
  } while ((reversed & bit) == 0);
  return reversed;
}

template <int W, bool Conjugate>
struct Engine {
  using P = Pack<W>;
  using V = typename P::V;
  using Bits = typename P::Bits;

  static V load(const void *p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static void store(void *p, V v) { __builtin_memcpy(p, &v, sizeof v); }
  static V flip(V v, Bits sign) { return (V)((Bits)v ^ sign); }

  // ---- Butterflies -------------------------------------------------------

  // w * z for a plan twiddle {c, c}, {-s, s}.  The inverse runs on the
  // forward plan: its sine is -s, so every sine product is subtracted.
  static V rotate(V z, V c, V s) {
    const V swapped = P::swap(z);
    if constexpr (Conjugate) {
      return c * z - s * swapped;
    } else {
      return c * z + s * swapped;
    }
  }
  static void butterfly(V &top, V &bottom, V t) {
    bottom = top - t;
    top = t + top;
  }
  static void unit_butterfly(V &top, V &bottom) { butterfly(top, bottom, bottom); }
  // First: the register holds offset 0, whose twiddle is 1.
  template <bool First>
  static void rotated_butterfly(V &top, V &bottom, V c, V s) {
    V t = rotate(bottom, c, s);
    if constexpr (First) t = P::unit_first(bottom, t);
    butterfly(top, bottom, t);
  }
  // Stage 1: a + b and a - b.
  static void first_stage_butterfly(V &a, V &b) {
    const V sum = a + b;
    b = a - b;
    a = sum;
  }

  // ---- Twiddles ------------------------------------------------------------

  // Twiddle k of a column in a pass table (see TwiddlePass): the cosine pair
  // and, 4 values on, the sine pair.  tw points at the column's first one.
  static V tc(const real_T *tw, int32_T k) { return load(tw + 8 * k); }
  static V ts(const real_T *tw, int32_T k) { return load(tw + 8 * k + 4); }
  // The column of offset p (W = 2: offsets p, p + 1 with p even).
  template <int Radix>
  static const real_T *column_twiddles(const real_T *table, int32_T p) {
    return table + 8 * (Radix - 1) * (p / 2) + 2 * (p % 2);
  }

  // The twiddles of stages 2 and 3 (offset 1 of stage 2, offsets 1..3 of
  // stage 3), the same in every lane.
  struct EarlyTwiddles {
    V c[4];
    V s[4];
  };
  static EarlyTwiddles early_twiddles(const TwiddlePlan &plan) {
    EarlyTwiddles k;
    for (int32_T i = 0; i < 4; ++i) {
      k.c[i] = P::splat_pair(plan.early[i]);
      k.s[i] = P::splat_pair(plan.early[i] + 2);
    }
    return k;
  }

  // ---- Groups of butterflies on values held in registers -------------------

  // Stages 1 to 3 of a group of eight consecutive positions.
  static void first_stages(V (&e)[8], const EarlyTwiddles &k) {
    first_stage_butterfly(e[0], e[1]);
    first_stage_butterfly(e[2], e[3]);
    first_stage_butterfly(e[4], e[5]);
    first_stage_butterfly(e[6], e[7]);
    // Stage 2: offset 0 (twiddle 1) and offset 1.
    unit_butterfly(e[0], e[2]);
    rotated_butterfly<false>(e[1], e[3], k.c[0], k.s[0]);
    unit_butterfly(e[4], e[6]);
    rotated_butterfly<false>(e[5], e[7], k.c[0], k.s[0]);
    // Stage 3: offsets 0..3.
    unit_butterfly(e[0], e[4]);
    rotated_butterfly<false>(e[1], e[5], k.c[1], k.s[1]);
    rotated_butterfly<false>(e[2], e[6], k.c[2], k.s[2]);
    rotated_butterfly<false>(e[3], e[7], k.c[3], k.s[3]);
  }

  // The stages of one pass on the positions p + k h, k = 0..radix-1, of a
  // group of radix * h; tw: the column's twiddles.
  template <bool First>
  static void radix8(V (&e)[8], const real_T *tw) {
    // Stage h: offset p in all four pairs.
    {
      const V c = tc(tw, 0);
      const V s = ts(tw, 0);
      rotated_butterfly<First>(e[0], e[1], c, s);
      rotated_butterfly<First>(e[2], e[3], c, s);
      rotated_butterfly<First>(e[4], e[5], c, s);
      rotated_butterfly<First>(e[6], e[7], c, s);
    }
    // Stage 2h: offset p (pairs 0-2, 4-6) and p + h (pairs 1-3, 5-7).
    {
      const V c = tc(tw, 1);
      const V s = ts(tw, 1);
      const V ch = tc(tw, 2);
      const V sh = ts(tw, 2);
      rotated_butterfly<First>(e[0], e[2], c, s);
      rotated_butterfly<First>(e[4], e[6], c, s);
      rotated_butterfly<false>(e[1], e[3], ch, sh);
      rotated_butterfly<false>(e[5], e[7], ch, sh);
    }
    // Stage 4h: offset p + k h for the pair (k, k + 4).
    rotated_butterfly<First>(e[0], e[4], tc(tw, 3), ts(tw, 3));
    rotated_butterfly<false>(e[1], e[5], tc(tw, 4), ts(tw, 4));
    rotated_butterfly<false>(e[2], e[6], tc(tw, 5), ts(tw, 5));
    rotated_butterfly<false>(e[3], e[7], tc(tw, 6), ts(tw, 6));
  }

  template <bool First>
  static void radix4(V (&e)[4], const real_T *tw) {
    rotated_butterfly<First>(e[0], e[1], tc(tw, 0), ts(tw, 0));
    rotated_butterfly<First>(e[2], e[3], tc(tw, 0), ts(tw, 0));
    rotated_butterfly<First>(e[0], e[2], tc(tw, 1), ts(tw, 1));
    rotated_butterfly<false>(e[1], e[3], tc(tw, 2), ts(tw, 2));
  }

  // ---- Registers and memory --------------------------------------------------

  // e[k] = y[rows[k]] and back, written out so that the values stay in
  // registers.
  template <int Count>
  static void load_rows(V (&e)[Count], const creal_T *y, const int32_T (&rows)[Count]) {
    e[0] = load(y + rows[0]);
    e[1] = load(y + rows[1]);
    if constexpr (Count >= 4) {
      e[2] = load(y + rows[2]);
      e[3] = load(y + rows[3]);
    }
    if constexpr (Count == 8) {
      e[4] = load(y + rows[4]);
      e[5] = load(y + rows[5]);
      e[6] = load(y + rows[6]);
      e[7] = load(y + rows[7]);
    }
  }
  template <int Count>
  static void store_rows(const V (&e)[Count], creal_T *y, const int32_T (&rows)[Count]) {
    store(y + rows[0], e[0]);
    store(y + rows[1], e[1]);
    if constexpr (Count >= 4) {
      store(y + rows[2], e[2]);
      store(y + rows[3], e[3]);
    }
    if constexpr (Count == 8) {
      store(y + rows[4], e[4]);
      store(y + rows[5], e[5]);
      store(y + rows[6], e[6]);
      store(y + rows[7], e[7]);
    }
  }
  // A group of eight consecutive positions (W = 2: lane pair 1 to its own
  // group at `other`).
  static void store_group(const V (&e)[8], creal_T *group, creal_T *other) {
    P::store_lanes(group, other, e[0]);
    P::store_lanes(group + 1, other + 1, e[1]);
    P::store_lanes(group + 2, other + 2, e[2]);
    P::store_lanes(group + 3, other + 3, e[3]);
    P::store_lanes(group + 4, other + 4, e[4]);
    P::store_lanes(group + 5, other + 5, e[5]);
    P::store_lanes(group + 6, other + 6, e[6]);
    P::store_lanes(group + 7, other + 7, e[7]);
  }

  // Where rows k = 0..Count-1 of a column lie, k * h apart in value index:
  // with h dividing the segment length or a multiple of it, value
  // g + p + k h of a group lies rows[k] after value g + p.
  template <int Count>
  static void row_offsets(Layout layout, int32_T h, int32_T (&rows)[Count]) {
    for (int32_T k = 0; k < Count; ++k) rows[k] = layout.at(k * h);
  }

  // ---- Passes over memory --------------------------------------------------

  template <int Radix, bool First>
  static void column(creal_T *y, const int32_T (&rows)[Radix], const real_T *tw) {
    V e[Radix];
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

  // One pass over values 0..count-1 of y, count a multiple of radix * h.
  // The offsets of a row run in segments of contiguous values.
  template <int Radix>
  static void pass(creal_T *y, int32_T count, const TwiddlePass &pass, Layout layout) {
    const int32_T h = pass.half;
    const real_T *const table = pass.table;
    int32_T rows[Radix];
    row_offsets(layout, h, rows);
    for (int32_T g = 0; g < count; g += Radix * h) {
      for (int32_T start = 0; start < h; start += kLayoutSegment) {
        creal_T *segment = y + layout.at(g + start);
        const int32_T end = h - start < kLayoutSegment ? h - start : kLayoutSegment;
        int32_T p = 0;
        if (start == 0) {
          column<Radix, true>(segment, rows, table);
          p = W;
        }
        for (; p < end; p += W) {
          column<Radix, false>(segment + p, rows, column_twiddles<Radix>(table, start + p));
        }
      }
    }
  }

  // Passes first..last-1 of the plan over values 0..count-1 of y.
  static void run_passes(creal_T *y, int32_T count, const TwiddlePlan &plan, int32_T first, int32_T last,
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

  // The inputs of group q are the values base + row * reversed(r), r = 0..7,
  // base = rev(q); a source yields them W at a time (base, base + 1, ..).
  // All values present, in a buffer of the given layout; the values from
  // `nonzero` on are known to be zero and are not read.
  struct Complexes {
    const creal_T *x;
    Layout layout;
    int32_T nonzero;
    int32_T rows[8];
    bool live[8];
    void prepare(int32_T row) {
      const int32_T mirrored[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      for (int32_T r = 0; r < 8; ++r) {
        rows[r] = layout.at(mirrored[r] * row);
        live[r] = mirrored[r] * row < nonzero;
      }
    }
    void gather(int32_T base, int32_T, V (&e)[8]) const {
      const creal_T *at = x + layout.at(base);
      e[0] = load(at + rows[0]);
      e[1] = live[1] ? load(at + rows[1]) : V{};
      e[2] = live[2] ? load(at + rows[2]) : V{};
      e[3] = live[3] ? load(at + rows[3]) : V{};
      e[4] = live[4] ? load(at + rows[4]) : V{};
      e[5] = live[5] ? load(at + rows[5]) : V{};
      e[6] = live[6] ? load(at + rows[6]) : V{};
      e[7] = live[7] ? load(at + rows[7]) : V{};
    }
  };
  // Only x[0..count-1] exist (contiguous): zeros beyond.
  struct ComplexesUpTo {
    const creal_T *x;
    int32_T count;
    V at(int32_T i) const {
      if (i + W <= count) return load(x + i);
      if (i < count) return P::first_complex(x[i]);
      return V{};
    }
    void prepare(int32_T) {}
    void gather(int32_T base, int32_T row, V (&e)[8]) const {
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
  struct RealsUpTo {
    const real_T *x;
    int32_T count;
    V at(int32_T i) const {
      return P::real_samples(i < count ? x[i] : 0.0, i + 1 < count ? x[i + 1] : 0.0);
    }
    void prepare(int32_T) {}
    void gather(int32_T base, int32_T row, V (&e)[8]) const {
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

  // Bit-reversed copy of the groups of eight q_begin..q_end-1 (W = 2: also
  // of the groups q + length/16) fused with stages 1 to 3.  Group q takes
  // the inputs rev(q) + row * reversed(r), rev over log2(length) - 3 bits.
  template <class Source>
  static void first_pass(const Source &x, int32_T length, int32_T q_begin, int32_T q_end,
                         const EarlyTwiddles &k, creal_T *y, Layout layout) {
    const int32_T row = length / 8;
    const int32_T bits = log2_of(length) - 3;
    int32_T base = reverse_bits(q_begin, bits);
    for (int32_T q = q_begin; q < q_end; ++q) {
      V e[8];
      x.gather(base, row, e);
      first_stages(e, k);
      // W = 1 stores the first lane only.
      store_group(e, y + layout.at(8 * q), y + (W == 2 ? layout.at(8 * q + length / 2) : 0));
      if (q + 1 < q_end) base = next_reversed(base, bits);
    }
  }

  // The first `passes` passes of a transform of `length` (>= 8W) from the
  // source into y: the bit-reversed copy with stages 1 to 3, then the passes
  // that fit a block (W blocks: the copy fills two halves at once) block by
  // block while the block is in cache, then the others over all of y.
  template <class Source>
  static void transform(Source x, int32_T length, int32_T passes, const TwiddlePlan &plan, creal_T *y,
                        Layout layout) {
    x.prepare(length / 8);
    const int32_T stages = log2_of(length);
    const int32_T widest = W == 2 ? stages - 1 : stages;
    const int32_T limit = widest < kBlockStages ? widest : kBlockStages;
    int32_T block = 0;
    int32_T in_block = passes_within(plan, limit, &block);
    if (in_block > passes) in_block = passes;
    const int32_T groups = block / 8;
    const EarlyTwiddles k = early_twiddles(plan);
    for (int32_T q = 0; q < length / (8 * W); q += groups) {
      first_pass(x, length, q, q + groups, k, y, layout);
      for (int32_T lane = 0; lane < W; ++lane) {
        // A block lies within one segment: contiguous.
        run_passes(y + layout.at(8 * q + lane * (length / 2)), block, plan, 0, in_block, kContiguous);
      }
    }
    run_passes(y, length, plan, in_block, passes, layout);
  }

  // Passes first..last-1 in place on y, block by block as far as the
  // blocks reach.
  static void passes_in_place(creal_T *y, int32_T length, int32_T first, int32_T last,
                              const TwiddlePlan &plan, Layout layout) {
    const int32_T stages = log2_of(length);
    int32_T block = 0;
    int32_T in_block = passes_within(plan, stages < kBlockStages ? stages : kBlockStages, &block);
    if (in_block > last) in_block = last;
    if (first < in_block) {
      for (int32_T b = 0; b < length; b += block) {
        run_passes(y + layout.at(b), block, plan, first, in_block, kContiguous);
      }
    }
    run_passes(y, length, plan, first > in_block ? first : in_block, last, layout);
  }
};

// ---- Pointwise steps of Bluestein's algorithm ------------------------------

template <int W>
struct Pointwise {
  using E = Engine<W, false>;
  using P = Pack<W>;
  using V = typename P::V;
  using Bits = typename P::Bits;

  // a * b = (a.re b.re - a.im b.im, b.re a.im + a.re b.im).
  static V times(V a, V b) {
    return P::real_parts(b) * a + E::flip(P::imag_parts(b), P::kNegateReal) * P::swap(a);
  }
  // conj(w) * z = (w.re z.re + w.im z.im, w.re z.im - w.im z.re).
  static V conj_times(V w, V z) {
    return P::real_parts(w) * z + E::flip(P::imag_parts(w), P::kNegateImag) * P::swap(z);
  }
  static creal_T conj_times(const creal_T &w, const creal_T &z) {
    return {w.re * z.re + w.im * z.im, w.re * z.im - w.im * z.re};
  }
  // conj(w) * x for a real x: (w.re x, -(w.im x)).
  static V conj_times_real(V w, V doubled_x) { return E::flip(w * doubled_x, P::kNegateImag); }

  // weighted[k] = conj(w[k]) * x[k] for k < count, zero for count <= k < n,
  // in the padded layout.  Segments hold an even number of values, so a
  // register never straddles a gap.
  template <class Weigh>
  static void weigh(int32_T count, int32_T n, creal_T *weighted, Weigh value) {
    for (int32_T start = 0; start < n; start += kLayoutSegment) {
      creal_T *out = weighted + kPadded.at(start);
      const int32_T end = n - start < kLayoutSegment ? n - start : kLayoutSegment;
      int32_T k = 0;
      for (; k + W <= end && start + k + W <= count; k += W) E::store(out + k, value.vector(start + k));
      for (; k < end; ++k) out[k] = start + k < count ? value.scalar(start + k) : creal_T{0.0, 0.0};
    }
  }
  struct RealWeights {
    const creal_T *w;
    const real_T *x;
    V vector(int32_T k) const { return conj_times_real(E::load(w + k), P::doubled_samples(x + k)); }
    creal_T scalar(int32_T k) const { return {w[k].re * x[k], -(w[k].im * x[k])}; }
  };
  struct ComplexWeights {
    const creal_T *w;
    const creal_T *x;
    V vector(int32_T k) const { return conj_times(E::load(w + k), E::load(x + k)); }
    creal_T scalar(int32_T k) const { return conj_times(w[k], x[k]); }
  };
  static void weigh_real(const creal_T *w, const real_T *x, int32_T count, int32_T n, creal_T *weighted) {
    weigh(count, n, weighted, RealWeights{w, x});
  }
  static void weigh_complex(const creal_T *w, const creal_T *x, int32_T count, int32_T n,
                            creal_T *weighted) {
    weigh(count, n, weighted, ComplexWeights{w, x});
  }

  // Division by the length, exact zeros kept out of it: a zero imaginary
  // part, or a zero real part beside a non-zero imaginary one, becomes +0.0.
  static void divide(creal_T *y, int32_T count, real_T length) {
    const V divisor = P::splat(length);
    int32_T k = 0;
    for (; k + W <= count; k += W) {
      const V z = E::load(y + k);
      const Bits zero = (Bits)(z == V{});
      const Bits partner_zero = (Bits)P::swap((V)zero);
      const Bits cleared = zero & (~partner_zero | P::kImagLanes);
      E::store(y + k, (V)((Bits)(z / divisor) & ~cleared));
    }
    for (; k < count; ++k) {
      const creal_T z = y[k];
      if (z.im == 0.0) {
        y[k] = {z.re / length, 0.0};
      } else if (z.re == 0.0) {
        y[k] = {0.0, z.im / length};
      } else {
        y[k] = {z.re / length, z.im / length};
      }
    }
  }
};

// The last three forward stages, the product with the chirp spectrum and the
// first three inverse stages in one pass.  The inverse's bit-reversed copy
// puts the eight values p + k M/8 of one forward column into one group of
// eight, so the whole column stays in registers: group q receives the
// products at p = rev(q).  The plan's last pass is these three stages.
template <int W>
void forward_product_inverse(const ChirpConvolution &c) {
  using F = Engine<W, false>;
  using I = Engine<W, true>;
  using V = typename Pack<W>::V;
  const int32_T length = c.length;
  const int32_T row = length / 8;
  const int32_T bits = log2_of(length) - 3;
  const TwiddlePass &top = c.plan.passes[c.plan.pass_count - 1];
  const typename I::EarlyTwiddles k = I::early_twiddles(c.plan);
  int32_T rows[8];
  F::row_offsets(kPadded, row, rows);
  int32_T p = 0;
  for (int32_T q = 0; q < length / (8 * W); ++q) {
    const int32_T at = kPadded.at(p);
    V e[8];
    F::load_rows(e, c.spectrum + at, rows);
    if (q == 0) {
      F::template radix8<true>(e, top.table);
    } else {
      F::template radix8<false>(e, F::template column_twiddles<8>(top.table, p));
    }
    V b[8];
    F::load_rows(b, c.chirp_spectrum + at, rows);
    using Product = Pointwise<W>;
    V f[8] = {Product::times(e[0], b[0]), Product::times(e[4], b[4]), Product::times(e[2], b[2]),
              Product::times(e[6], b[6]), Product::times(e[1], b[1]), Product::times(e[5], b[5]),
              Product::times(e[3], b[3]), Product::times(e[7], b[7])};
    I::first_stages(f, k);
    I::store_group(f, c.convolution + kPadded.at(8 * q),
                   c.convolution + (W == 2 ? kPadded.at(8 * q + length / 2) : 0));
    if (q + 1 < length / (8 * W)) p = next_reversed(p, bits);
  }
}

// The last inverse pass (the plan's top three stages) fused with the output
// weighting: of the convolution only the values j = n-1..2n-2 are wanted,
//   out[j - (n - 1)] = conj(w[j]) * (scale * convolution[j]),
// so each column is transformed in registers and only its wanted rows are
// weighted and written; the convolution buffer itself is not updated.
template <int W>
void last_pass_to_output(const ChirpConvolution &c, creal_T *out) {
  using I = Engine<W, true>;
  using V = typename Pack<W>::V;
  const int32_T row = c.length / 8;
  const TwiddlePass &top = c.plan.passes[c.plan.pass_count - 1];
  const V scale = Pack<W>::splat(c.scale);
  const int32_T first = c.n - 1;
  const int32_T end = 2 * c.n - 1;
  int32_T rows[8];
  I::row_offsets(kPadded, row, rows);
  for (int32_T start = 0; start < row; start += kLayoutSegment) {
    const creal_T *segment = c.convolution + kPadded.at(start);
    const int32_T stop = row - start < kLayoutSegment ? row - start : kLayoutSegment;
    for (int32_T p = 0; p < stop; p += W) {
      V e[8];
      I::load_rows(e, segment + p, rows);
      if (start + p == 0) {
        I::template radix8<true>(e, top.table);
      } else {
        I::template radix8<false>(e, I::template column_twiddles<8>(top.table, start + p));
      }
      for (int32_T k = 0; k < 8; ++k) {
        const int32_T j = start + p + k * row;
        if (j + W <= first || j >= end) continue;
        if (j >= first && j + W <= end) {
          I::store(out + (j - first), Pointwise<W>::conj_times(I::load(c.chirp + j), e[k] * scale));
          continue;
        }
        // A register on the edge of the wanted values: lane by lane.
        real_T lanes[2 * W];
        __builtin_memcpy(lanes, &e[k], sizeof lanes);
        for (int32_T lane = 0; lane < W; ++lane) {
          if (j + lane < first || j + lane >= end) continue;
          const creal_T scaled = {lanes[2 * lane] * c.scale, lanes[2 * lane + 1] * c.scale};
          out[j + lane - first] = Pointwise<W>::conj_times(c.chirp[j + lane], scaled);
        }
      }
    }
  }
}

template <int W>
void convolve(const ChirpConvolution &c, creal_T *out) {
  using F = Engine<W, false>;
  F::transform(typename F::Complexes{c.weighted, kPadded, c.n, {}, {}}, c.length, c.plan.pass_count - 1,
               c.plan, c.spectrum, kPadded);
  forward_product_inverse<W>(c);
  Engine<W, true>::passes_in_place(c.convolution, c.length, 0, c.plan.pass_count - 1, c.plan, kPadded);
  last_pass_to_output<W>(c, out);
}

template <int W>
void transform(const creal_T *x, int32_T count, int32_T length, const TwiddlePlan &plan, bool conjugate,
               bool padded, creal_T *y) {
  const int32_T passes = plan.pass_count;
  const Layout layout = padded ? kPadded : kContiguous;
  if (conjugate) {
    using I = Engine<W, true>;
    if (count >= length) {
      I::transform(typename I::Complexes{x, kContiguous, length, {}, {}}, length, passes, plan, y, layout);
    } else {
      I::transform(typename I::ComplexesUpTo{x, count}, length, passes, plan, y, layout);
    }
    return;
  }
  using F = Engine<W, false>;
  if (count >= length) {
    F::transform(typename F::Complexes{x, kContiguous, length, {}, {}}, length, passes, plan, y, layout);
  } else {
    F::transform(typename F::ComplexesUpTo{x, count}, length, passes, plan, y, layout);
  }
}

template <int W>
void transform_real(const real_T *x, int32_T count, int32_T length, const TwiddlePlan &plan, creal_T *y) {
  using F = Engine<W, false>;
  F::transform(typename F::RealsUpTo{x, count < length ? count : length}, length, plan.pass_count, plan, y,
               kContiguous);
}

template <int W>
constexpr VectorKernels kernels_of_width(const char *name) {
  return {name,
          8 * W,
          &transform<W>,
          &transform_real<W>,
          &convolve<W>,
          &Pointwise<W>::weigh_real,
          &Pointwise<W>::weigh_complex,
          &Pointwise<W>::divide};
}

}  // namespace
}  // namespace wsj
