// Bluestein's algorithm on the vector kernels: one convolution of the
// chirp-weighted input with the chirp over M points (fft/vector_kernels.h,
// ChirpConvolution), in three sweeps over the data:
//   1. the weighted input conj(w[k]) x[k], made as the bit-reversed copy
//      reads it, and the forward transform up to its last pass;
//   2. the forward transform's last three stages, the product with the
//      chirp spectrum and the inverse transform's first three stages in one
//      pass, each column in registers, and the inverse passes that fit a
//      block on each block as soon as it is written;
//   3. the inverse transform's other passes, its last pass fused with the
//      output weighting (only the wanted rows are made).
// Every value is formed by the operations of the scalar Bluestein steps
// (fft/bluestein_steps.cpp), in their order.
//
// Part of the vector engine (fft/README.md): internal linkage only.
#pragma once

#include <cstdint>

#include "fft/bit_reversal.h"
#include "fft/complex_products.h"
#include "fft/vector_butterflies.h"
#include "fft/vector_input.h"
#include "fft/vector_kernels.h"
#include "fft/vector_layout.h"
#include "fft/vector_passes.h"
#include "fft/vector_products.h"
#include "fft/vector_rows.h"
#include "fft/zero_rule.h"

namespace wsj {
namespace {

template <int W>
struct Bluestein {
  using L = Lanes<W>;
  using V = typename L::V;
  using Z = Split<W>;
  using F = Butterflies<W, false>;
  using I = Butterflies<W, true>;
  using R = Rows<W>;

  // ---- The weighted input --------------------------------------------------

  // conj(w[k]) x[k] of real or complex x, w the chirp's upper half.
  // (The input of a Bluestein transform of n points fills at most n of
  // its M >= 2n - 1.)
  struct RealWeights {
    static constexpr bool kShorterThanTransform = true;
    const real_T *w_re;
    const real_T *w_im;
    const real_T *x;
    WSJ_VECTOR_INLINE Z vector(int32_T k) const {
      return conj_times_real(Z{L::load(w_re + k), L::load(w_im + k)}, L::load(x + k));
    }
    creal_T scalar(int32_T k) const { return conj_times_real(creal_T{w_re[k], w_im[k]}, x[k]); }
  };
  // conj(w[k]) v[k] of complex values v from a source (fft/vector_input.h):
  // plain, or formed as they are read (fft/vector_products.h).
  template <class Values>
  struct Weighted {
    static constexpr bool kShorterThanTransform = true;
    const real_T *w_re;
    const real_T *w_im;
    Values values;
    WSJ_VECTOR_INLINE Z vector(int32_T k) const {
      const Z v = values.vector(k);
      return conj_times(Z{L::load(w_re + k), L::load(w_im + k)}, v);
    }
    creal_T scalar(int32_T k) const { return conj_times(creal_T{w_re[k], w_im[k]}, values.scalar(k)); }
  };
  using ComplexWeights = Weighted<ComplexValues<W>>;

  // ---- Forward stages, product, inverse stages ----------------------------

  // How many steps ahead forward_product_inverse fetches a column.
  static constexpr int32_T kPrefetchSteps = 2;

  // The last three forward stages, the product with the chirp spectrum and
  // the first three inverse stages in one pass.  The inverse's bit-reversed
  // copy puts the eight values p + k M/8 of one forward column into one
  // group of eight, so each column stays in registers: lane l of the
  // columns p..p+W-1, p = rev(q), goes to group q + rev(l).  The plan's last
  // pass is these three forward stages.  The inverse passes that fit a
  // block follow on each block as soon as the groups of the block are
  // written (while it is in cache); returns how many passes that is.
  // The rows lie shape.half values apart: fixed for M = 4096 (the
  // transforms of 1501 points), whose row offsets are then constants.
  static int32_T forward_product_inverse(const ChirpConvolution &c) {
    if (c.length == 4096) return forward_product_inverse(c, FixedShape<512, 1>{});
    return forward_product_inverse(c, RunTimeShape{c.length / 8, kPadded});
  }
  template <class Shape>
  __attribute__((noinline)) static int32_T forward_product_inverse(const ChirpConvolution &c, const Shape &shape) {
    const int32_T bits = log2_of(c.length) - 3;
    int32_T block = 0;
    const int32_T in_block = Passes<W, true>::block_passes(c.plan, c.length, c.plan.pass_count - 1, &block);
    const int32_T groups = block / 8;
    const ColumnsToGroups<Shape> work(c, shape);
    const int32_T steps = c.length / (8 * W);
    int32_T p = 0;
    int32_T ahead = reverse_bits(1 + kPrefetchSteps, bits);  // the column of step 1 + kPrefetchSteps
    for (int32_T q0 = 0; q0 < steps; q0 += groups) {
      int32_T q = q0;
      // Column 0 (its twiddle 1) apart, so the loop has no branch on it.
      if (q == 0) work.template step<true>(q++, 0);
      for (; q < q0 + groups; ++q) {
        if (q + kPrefetchSteps < steps) {
          work.prefetch(ahead);
          ahead = next_reversed(ahead, bits);
        }
        p = next_reversed(p, bits);
        work.template step<false>(q, p);
      }
      Passes<W, true>::passes_on_filled_blocks(c.convolution, c.length, q0, block, in_block, c.plan, kPadded);
    }
    return in_block;
  }

  // The chirp spectrum in the product pass's order (VectorKernels::
  // chirp_for_product): step q's column of W values p = rev(q) onwards,
  // its rows k = 0..7 as W real parts, then W imaginary parts.
  static constexpr int32_T kProductColumn = 16 * W;
  WSJ_VECTOR_INLINE static Z product_row(const real_T *column, int32_T k) {
    return {L::load(column + 2 * W * k), L::load(column + 2 * W * k + W)};
  }
  static void chirp_for_product(const real_T *split, int32_T length, real_T *out) {
    const int32_T bits = log2_of(length) - 3;
    const int32_T row = length / 8;
    for (int32_T q = 0; q < length / (8 * W); ++q) {
      const int32_T p = reverse_bits(q, bits);
      for (int32_T k = 0; k < 8; ++k) {
        const Z v = load_split<W>(split + kPadded.at(p + k * row));
        real_T *to = out + q * kProductColumn + 2 * W * k;
        L::store(to, v.re);
        L::store(to + W, v.im);
      }
    }
  }

  // One step of forward_product_inverse: the columns p..p+W-1 to the groups
  // q + rev(l).
  template <class Shape>
  struct ColumnsToGroups {
    const ChirpConvolution &c;
    const TwiddlePass &top;
    int32_T rows[8];
    int32_T offsets[W];
    ColumnsToGroups(const ChirpConvolution &convolution, const Shape &shape)
        : c(convolution), top(convolution.plan.passes[convolution.plan.pass_count - 1]) {
      R::offsets(shape.layout, shape.half, rows);
      R::lane_offsets(8 * shape.half, shape.layout, offsets);
    }
    // The rows and twiddles of column p into the cache a few steps before
    // its step: the columns come in bit-reversed order, which the
    // hardware's prefetcher does not follow, so each load would otherwise
    // wait for the second-level cache.
    WSJ_VECTOR_INLINE void prefetch(int32_T p) const {
      const real_T *column = c.spectrum + kPadded.at(p);
#pragma GCC unroll 8
      for (int32_T k = 0; k < 8; ++k) __builtin_prefetch(column + rows[k]);
      const real_T *tw = F::template column_twiddles<8>(top.table, p);
#pragma GCC unroll 7
      for (int32_T k = 0; k < 7; ++k) __builtin_prefetch(tw + 8 * k);
    }
    // The forward's last stage on the pair (k, k + 4), the products of both
    // rows, and the inverse's first stage on them.
    template <bool First>
    WSJ_VECTOR_INLINE static void through_product(Z &top, Z &bottom, const real_T *tw, const real_T *b, int32_T k) {
      F::template rotated_butterfly<First>(top, bottom, F::tc(tw, 3 + k), F::ts(tw, 3 + k));
      top = times(top, product_row(b, k));
      bottom = times(bottom, product_row(b, k + 4));
      I::first_stage_butterfly(top, bottom);
    }
    template <bool First>
    WSJ_VECTOR_INLINE void step(int32_T q, int32_T p) const {
      const int32_T at = kPadded.at(p);
      Z e[8];
      R::load(e, c.spectrum + at, rows);
      const real_T *tw = First ? top.table : F::template column_twiddles<8>(top.table, p);
      F::template radix8_first_two<First>(e, tw);
      // Position r of the inverse's group is row reversed(r): the forward's
      // last-stage pair (k, k + 4) is the pair of the inverse's first stage,
      // so each pair goes from one to the other, through the products,
      // while it is in registers.
      const real_T *b = c.chirp_spectrum + q * kProductColumn;
      through_product<First>(e[0], e[4], tw, b, 0);
      through_product<false>(e[2], e[6], tw, b, 2);
      through_product<false>(e[1], e[5], tw, b, 1);
      through_product<false>(e[3], e[7], tw, b, 3);
      I::second_and_third_stages(e[0], e[4], e[2], e[6], e[1], e[5], e[3], e[7], c.plan.early);
      int32_T groups[W];
      R::lane_groups(offsets, q, kPadded, groups);
      R::store_groups(e[0], e[4], e[2], e[6], e[1], e[5], e[3], e[7], c.convolution, groups);
    }
  };

  // ---- Where the results go --------------------------------------------------

  // The whole values, interleaved.
  struct ComplexOutput {
    creal_T *out;
    WSJ_VECTOR_INLINE void vector(int32_T k, const Z &y) const { L::interleave(y.re, y.im, out + k); }
    void scalar(int32_T k, const creal_T &y) const { out[k] = y; }
  };
  // Only the real parts, `stride` values apart (a row of a column-major
  // matrix): the imaginary parts are made only as far as the zero rule needs
  // them, and never divided.
  struct RealPartOutput {
    real_T *out;
    int32_T stride;
    WSJ_VECTOR_INLINE void vector(int32_T k, const Z &y) const {
      if (stride == 1) {
        L::store(out + k, y.re);
        return;
      }
      // Lane by lane from the register (no round trip through memory).
#pragma GCC unroll 4
      for (int32_T l = 0; l < W; ++l) out[(k + l) * stride] = y.re[l];
    }
    void scalar(int32_T k, const creal_T &y) const { out[k * stride] = y.re; }
  };

  // ---- The output weighting --------------------------------------------------

  // The constants of the output weighting, splat once per pass.
  struct OutputConstants {
    V scale;
    V n;
  };
  // The convolution values j..j+W-1 in v: those among the wanted ones
  // (n-1..2n-2) weighted (and divided) into the output.
  template <class Output>
  WSJ_VECTOR_INLINE static void output_row(const ChirpConvolution &c, const OutputConstants &k, const Z &v,
                                           int32_T j, const Output &out) {
    const int32_T first = c.n - 1;
    const int32_T end = 2 * c.n - 1;
    if (j + W <= first || j >= end) return;
    if (j < first || j + W > end) {
      output_edge(c, v, j, out);
      return;
    }
    const Z w = {L::load(c.chirp_re + (j - first)), L::load(c.chirp_im + (j - first))};
    Z y = conj_times(w, Z{v.re * k.scale, v.im * k.scale});
    if (c.divide) y = divide_lanes_keeping_positive_zero(y, k.n);
    out.vector(j - first, y);
  }
  // A register on the edge of the wanted values: lane by lane.
  template <class Output>
  __attribute__((noinline)) static void output_edge(const ChirpConvolution &c, const Z &v, int32_T j,
                                                   const Output &out) {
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
      creal_T y = conj_times(creal_T{c.chirp_re[k], c.chirp_im[k]}, scaled);
      if (c.divide) y = divide_keeping_positive_zero(y, static_cast<real_T>(c.n));
      out.scalar(k, y);
    }
  }

  // The last inverse pass (the plan's top three stages) fused with the
  // output weighting: each column is transformed in registers and only its
  // wanted rows are written; the convolution buffer itself is not updated.
  // The rows lie shape.half values apart: fixed for M = 4096 (the
  // transforms of 1501 points), whose row offsets are then constants.
  template <class Output>
  static void last_pass_to_output(const ChirpConvolution &c, const Output &out) {
    if (c.length == 4096) {
      last_pass_to_output(c, out, FixedShape<512, 1>{});
    } else {
      last_pass_to_output(c, out, RunTimeShape{c.length / 8, kPadded});
    }
  }
  template <class Output, class Shape>
  __attribute__((noinline)) static void last_pass_to_output(const ChirpConvolution &c, const Output &out,
                                                           const Shape &shape) {
    const int32_T row = shape.half;
    const TwiddlePass &top = c.plan.passes[c.plan.pass_count - 1];
    const OutputConstants k = {L::splat(c.scale), L::splat(static_cast<real_T>(c.n))};
    int32_T rows[8];
    R::offsets(shape.layout, row, rows);
    for_each_column<W>(static_cast<const real_T *>(c.convolution), row, shape.layout,
                       [&](auto first, const real_T *at, int32_T p) {
      constexpr bool kFirst = decltype(first)::value;
      output_column<kFirst>(c, k, at, rows,
                            kFirst ? top.table : I::template column_twiddles<8>(top.table, p), p, row, out);
    });
  }
  // The column's last stage makes only the wanted rows: fewer than half of
  // them are (the wanted values span at most half the length), and a
  // butterfly neither of whose rows is wanted is skipped.  (Making only the
  // values of the stage before that the wanted rows need saves a few
  // additions but costs more in branches than it saves.)
  template <bool First, class Output>
  WSJ_VECTOR_INLINE static void output_column(const ChirpConvolution &c, const OutputConstants &k, const real_T *column,
                            const int32_T (&rows)[8], const real_T *tw, int32_T j, int32_T row,
                            const Output &out) {
    Z e[8];
    R::load(e, column, rows);
    I::template radix8_first_two<First>(e, tw);
    // Stage 4h: the pair (r, r + 4) gives the rows r and r + 4.
    output_pair<First>(c, k, e[0], e[4], tw, 3, j, row, out);
    output_pair<false>(c, k, e[1], e[5], tw, 4, j + row, row, out);
    output_pair<false>(c, k, e[2], e[6], tw, 5, j + 2 * row, row, out);
    output_pair<false>(c, k, e[3], e[7], tw, 6, j + 3 * row, row, out);
  }
  static bool wanted(const ChirpConvolution &c, int32_T j) { return j + W > c.n - 1 && j < 2 * c.n - 1; }
  // The butterfly t = w * bottom, top - t (row j + 4 row), t + top (row j).
  template <bool First, class Output>
  WSJ_VECTOR_INLINE static void output_pair(const ChirpConvolution &c, const OutputConstants &k, const Z &top,
                                            const Z &bottom, const real_T *tw, int32_T twiddle, int32_T j,
                                            int32_T row, const Output &out) {
    const bool upper = wanted(c, j);
    const bool lower = wanted(c, j + 4 * row);
    if (!upper && !lower) return;
    const Z t = I::template rotated<First>(bottom, I::tc(tw, twiddle), I::ts(tw, twiddle));
    if (lower) output_row(c, k, Z{top.re - t.re, top.im - t.im}, j + 4 * row, out);
    if (upper) output_row(c, k, Z{t.re + top.re, t.im + top.im}, j, out);
  }

  // ---- The convolution -------------------------------------------------------

  template <class Weights, class Output>
  static void convolve_from(const ChirpConvolution &c, const Weights &weighted, int32_T count, const Output &out) {
    Passes<W, false>::transform(weighted, count, c.length, c.plan.pass_count - 1, c.plan, c.spectrum, kPadded);
    const int32_T inverse_done = forward_product_inverse(c);
    Passes<W, true>::passes_in_place(c.convolution, c.length, inverse_done, c.plan.pass_count - 1, c.plan, kPadded);
    last_pass_to_output(c, out);
  }
  static void convolve_real(const ChirpConvolution &c, const real_T *x, int32_T count, creal_T *out) {
    convolve_from(c, RealWeights{c.chirp_re, c.chirp_im, x}, count, ComplexOutput{out});
  }
  static void convolve_complex(const ChirpConvolution &c, const creal_T *x, int32_T count, creal_T *out) {
    convolve_from(c, ComplexWeights{c.chirp_re, c.chirp_im, {x}}, count, ComplexOutput{out});
  }
  static void convolve_complex_real_parts(const ChirpConvolution &c, const creal_T *x, int32_T count, real_T *out,
                                          int32_T stride) {
    convolve_from(c, ComplexWeights{c.chirp_re, c.chirp_im, {x}}, count, RealPartOutput{out, stride});
  }
  static void convolve_analysis_real_parts(const ChirpConvolution &c, const AnalysisLevel &level, real_T *out,
                                           int32_T stride) {
    convolve_from(c, Weighted<AnalysisValues<W>>{c.chirp_re, c.chirp_im, {level, c.n}}, c.n,
                  RealPartOutput{out, stride});
  }
  static void convolve_synthesis_real_parts(const ChirpConvolution &c, const SynthesisLevel &level, real_T *out,
                                            int32_T stride) {
    convolve_from(c, Weighted<SynthesisValues<W>>{c.chirp_re, c.chirp_im, {level, c.n}}, c.n,
                  RealPartOutput{out, stride});
  }
};

}  // namespace
}  // namespace wsj
