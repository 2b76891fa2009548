// Twiddles of every butterfly stage, laid out for the vector kernels.
//
// The scalar kernel reads the twiddle of offset p in the stage of half-span h
// from costab/sintab at index p * M/(2h).  The vector kernels combine W
// neighbouring offsets in one register and want their twiddles side by
// side, already in the shape of a complex product on interleaved (re, im)
// values:
//   cosine pair {c, c} and sine pair {-s, s}, so that for z = (a, b)
//   {c, c} * (a, b) + {-s, s} * (b, a) = (c a - s b, c b + s a),
// exactly the rounded products and sums of the scalar butterfly (negating
// one factor negates the rounded product, and x + (-y) is x - y).
//
// Stages 1 to 3 run with the bit-reversed copy; the stages from 4 on run in
// passes of up to three stages, each pass reading its twiddles from one
// table in the order it uses them (one stream instead of up to fourteen).
// The passes come in threes counted from the last stage down, with the
// remaining one or two stages first, so a length's schedule does not
// depend on the kernel's width.
#pragma once

#include <cstdint>

#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Stages log2(half) .. log2(half) + log2(radix) - 1 (half-spans half,
// 2 half, 4 half) in one pass.  The table holds, for each pair of offsets
// (p, p + 1), p even, the radix - 1 twiddles of column p in the order
//   radix 2: T_h[p];  radix 4: T_h[p], T_2h[p], T_2h[p+h];
//   radix 8: T_h[p], T_2h[p], T_2h[p+h], T_4h[p], T_4h[p+h], T_4h[p+2h], T_4h[p+3h],
// each as {c_p, c_p, c_p+1, c_p+1} then {-s_p, s_p, -s_p+1, s_p+1}.
struct TwiddlePass {
  int32_T half;
  int32_T radix;
  const real_T *table;
};

// Plain aggregates (no member initialisers, no inline code): the vector
// kernels of every instruction set share the types but no code.
struct TwiddlePlan {
  int32_T length;            // transform length M, a power of two >= 8
  real_T early[4][4];        // T_2[1], T_4[1], T_4[2], T_4[3] as {c, c, -s, s}
  int32_T pass_count;
  TwiddlePass passes[10];    // stages 4..log2(M) in order
};

// Doubles of the pass tables of length M >= 8.
int64_t twiddle_plan_values(int32_T length);

// Lays out the plan of `length` from tables of at least length/2 entries;
// `values` receives twiddle_plan_values(length) doubles and must outlive the
// plan.
void fill_twiddle_plan(int32_T length, const real_T *costab, const real_T *sintab, real_T *values,
                       TwiddlePlan *plan);

// Whether inverse[j] is bit for bit -forward[j] for every entry a kernel
// of this length reads (j = 1..length/2 - 1).  The inverse transform can then
// run on the forward plan with every sine product subtracted instead of added.
bool is_negated_table(int32_T length, const real_T *forward, const real_T *inverse);

}  // namespace wsj
