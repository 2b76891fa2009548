// The passes of a vector radix-2 transform over a split buffer.
//
// Stages run up to three at a time per pass over the data (the plan's
// schedule, fft/twiddle_plan.h), the first three with the bit-reversed copy; the
// early passes run block by block while a block sits in cache.  Only the
// order of independent butterflies differs from the scalar kernel.
//
// Part of the vector engine (fft/README.md): internal linkage only.
#pragma once

#include <cstdint>

#include "fft/bit_reversal.h"
#include "fft/twiddle_plan.h"
#include "fft/vector_butterflies.h"
#include "fft/vector_input.h"
#include "fft/vector_layout.h"
#include "fft/vector_rows.h"

namespace wsj {
namespace {

// The early passes run on blocks of up to 2^9 = 512 values (8 KB), which
// lie within one segment of a padded buffer and stay in a 32 KB first-level
// cache with their twiddles.
constexpr int32_T kBlockStages = 9;
static_assert((1 << kBlockStages) <= kSplitSegment, "blocks lie within one segment");

template <int W, bool Conjugate>
struct Passes {
  using B = Butterflies<W, Conjugate>;
  using R = Rows<W>;
  using Z = Split<W>;

  // The stages of a pass on one column, in place.
  template <int Radix, bool First>
  WSJ_VECTOR_INLINE static void column(real_T *y, const int32_T (&rows)[Radix], const real_T *tw) {
    Z e[Radix];
    R::load(e, y, rows);
    B::template stages<Radix, First>(e, tw);
    R::store(e, y, rows);
  }

  // One pass of the given shape over values 0..count-1 of y, count a
  // multiple of radix * h.
  template <int Radix, class Shape>
  static void pass(real_T *y, int32_T count, const real_T *table, const Shape &shape) {
    const int32_T h = shape.half;
    const Layout layout = shape.layout;
    int32_T rows[Radix];
    R::offsets(layout, h, rows);
    for (int32_T g = 0; g < count; g += Radix * h) {
      for_each_column<W>(y + layout.at(g), h, layout, [&](auto first, real_T *at, int32_T p) {
        constexpr bool kFirst = decltype(first)::value;
        column<Radix, kFirst>(at, rows, kFirst ? table : B::template column_twiddles<Radix>(table, p));
      });
    }
  }

  // One pass of the plan, on the fixed shape that matches it if there is
  // one.
  static void run_pass(real_T *y, int32_T count, const TwiddlePass &p, Layout layout) {
    if (p.radix == 8) {
      if (layout.gap == 0 && p.half == 8) return pass<8>(y, count, p.table, FixedShape<8, 0>{});
      if (layout.gap == 0 && p.half == 64) return pass<8>(y, count, p.table, FixedShape<64, 0>{});
      if (layout.gap == 1 && p.half == 512) return pass<8>(y, count, p.table, FixedShape<512, 1>{});
      return pass<8>(y, count, p.table, RunTimeShape{p.half, layout});
    }
    if (p.radix == 4) return pass<4>(y, count, p.table, RunTimeShape{p.half, layout});
    pass<2>(y, count, p.table, RunTimeShape{p.half, layout});
  }

  // Passes first..last-1 of the plan over values 0..count-1 of y.
  static void run_passes(real_T *y, int32_T count, const TwiddlePlan &plan, int32_T first, int32_T last,
                         Layout layout) {
    for (int32_T i = first; i < last; ++i) run_pass(y, count, plan.passes[i], layout);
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

  // Bit-reversed copy of the groups q_begin..q_end-1 (and of their partner
  // groups q + rev(l)) fused with stages 1 to 3.  With Padded, the groups
  // of which only two to four rows of input are present (every group, when
  // the input fills at most half of the transform and more than a quarter:
  // the Bluestein transforms) are specialised for them; the others read
  // every row through the padding's bounds.  Without, every row is present
  // (the input fills the transform) and the loop holds one form of the
  // group.
  // (Out of line: inlined into its callers, it leaves the compiler fewer
  // registers for the butterflies.)
  template <bool Padded, class Input>
  __attribute__((noinline)) static void first_pass(const Input &x, int32_T length, int32_T q_begin, int32_T q_end, const TwiddlePlan &plan,
                         real_T *y, Layout layout) {
    const int32_T bits = log2_of(length) - 3;
    int32_T offsets[W];
    R::lane_offsets(length, layout, offsets);
    int32_T base = reverse_bits(q_begin, bits);
    for (int32_T q = q_begin; q < q_end; ++q) {
      if constexpr (Padded) {
        switch (x.rows_present(base)) {
          case 2: first_group<2>(x, base, q, plan, y, offsets, layout); break;
          case 3: first_group<3>(x, base, q, plan, y, offsets, layout); break;
          case 4: first_group<4>(x, base, q, plan, y, offsets, layout); break;
          default: first_group<Input::kAnyRows>(x, base, q, plan, y, offsets, layout); break;
        }
      } else {
        first_group<8>(x, base, q, plan, y, offsets, layout);
      }
      if (q + 1 < q_end) base = next_reversed(base, bits);
    }
  }
  // One group of the bit-reversed copy with stages 1 to 3, `Present` rows of
  // its input present.
  template <int32_T Present, class Input>
  WSJ_VECTOR_INLINE static void first_group(const Input &x, int32_T base, int32_T q, const TwiddlePlan &plan,
                                            real_T *y, const int32_T (&offsets)[W], Layout layout) {
    Z e[8];
    x.template gather<Present>(base, e);
    B::first_stages(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], plan.early);
    int32_T groups[W];
    R::lane_groups(offsets, q, layout, groups);
    R::store_groups(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], y, groups);
  }

  // The passes of a transform of `length` that run block by block after
  // its bit-reversed copy (at most `passes` of them): how many, and the
  // block size (each block within one segment; the copy fills W blocks at
  // once, so a block is at most length/W values).
  static int32_T block_passes(const TwiddlePlan &plan, int32_T length, int32_T passes, int32_T *block) {
    const int32_T widest = log2_of(length / W);
    const int32_T in_block = passes_within(plan, widest < kBlockStages ? widest : kBlockStages, block);
    return in_block < passes ? in_block : passes;
  }

  // Passes 0..in_block-1 on the W blocks of `block` values that the
  // bit-reversed copy of the groups q..q+block/8-1 (and of their partners
  // q + rev(l)) has just filled, while they are in cache: lane l's groups
  // form the block starting at group q + rev(l).
  static void passes_on_filled_blocks(real_T *y, int32_T length, int32_T q, int32_T block, int32_T in_block,
                                      const TwiddlePlan &plan, Layout layout) {
    const int32_T bits = log2_of(length) - 3;
    for (int32_T l = 0; l < W; ++l) {
      const int32_T start = 8 * (q + reverse_bits(l, bits));
      run_passes(y + layout.at(start), block, plan, 0, in_block, kPlain);
    }
  }

  // The first `passes` passes of a transform of `length` of the source's
  // values 0..count-1 (zeros beyond) into the split buffer y: the
  // bit-reversed copy with stages 1 to 3, then the passes that fit a block,
  // block by block while the block is in cache, then the others over all of
  // y.
  template <class Source>
  static void transform(const Source &source, int32_T count, int32_T length, int32_T passes,
                        const TwiddlePlan &plan, real_T *y, Layout layout) {
    const PaddedInput<W, Source> x{source, count, length / 8};
    int32_T block = 0;
    const int32_T in_block = block_passes(plan, length, passes, &block);
    const int32_T groups = block / 8;
    for (int32_T q = 0; q < length / (8 * W); q += groups) {
      if (Source::kShorterThanTransform || count < length) {
        first_pass<true>(x, length, q, q + groups, plan, y, layout);
      } else if constexpr (!Source::kShorterThanTransform) {
        first_pass<false>(x, length, q, q + groups, plan, y, layout);
      }
      passes_on_filled_blocks(y, length, q, block, in_block, plan, layout);
    }
    run_passes(y, length, plan, in_block, passes, layout);
  }

  // Passes first..last-1 in place on y, block by block as far as the
  // blocks reach.
  static void passes_in_place(real_T *y, int32_T length, int32_T first, int32_T last, const TwiddlePlan &plan,
                              Layout layout) {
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

}  // namespace
}  // namespace wsj
