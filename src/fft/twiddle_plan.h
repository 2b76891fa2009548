// Twiddles of the butterfly stages, laid out for the vector kernels.
//
// The scalar kernel reads the twiddle of offset p in the stage of half-span h
// from costab/sintab at index p * M/(2h).  The vector kernels hold the real
// and the imaginary parts of several values in separate registers, one
// offset per lane, and want the twiddles of neighbouring offsets side by
// side: the cosines of four offsets, then their sines (the values of
// costab/sintab themselves, so the products are exactly the scalar ones).
//
// Stages 1 to 3 run with the bit-reversed copy; the stages from 4 on run in
// passes of up to three stages, each pass reading its twiddles from one
// table in the order it uses them (one stream instead of up to fourteen).
// The last pass holds the last three stages; the passes before it hold
// three stages each (two on WebAssembly, whose engines spill a three-stage
// pass's registers; twiddle_plan.cpp), counted from there down, with the
// remaining stages first.  A length's schedule does not depend on the
// kernel's width.
#pragma once

#include <cstdint>

#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Stages log2(half) + 1 .. log2(half) + log2(radix) (half-spans half,
// 2 half, 4 half) in one pass.  The table holds, for each block of four
// offsets p..p+3 (p a multiple of 4), the radix - 1 twiddles of those
// columns in the order
//   radix 2: T_h[p];  radix 4: T_h[p], T_2h[p], T_2h[p+h];
//   radix 8: T_h[p], T_2h[p], T_2h[p+h], T_4h[p], T_4h[p+h], T_4h[p+2h], T_4h[p+3h],
// each as the cosines of the four offsets, then their sines.
struct TwiddlePass {
  int32_T half;
  int32_T radix;
  const real_T *table;
};

// Plain aggregates (no member initialisers, no inline code): the vector
// kernels of every instruction set share the types but no code.
struct TwiddlePlan {
  int32_T length;  // transform length M, a power of two >= 64
  // T_2[1], T_4[1], T_4[2], T_4[3] as cosine and sine, each four times.
  real_T early[4][8];
  int32_T pass_count;
  TwiddlePass passes[10];  // stages 4..log2(M) in order
};

// Shortest length the plans (and the vector kernels) serve.
inline constexpr int32_T kShortestPlanLength = 64;

// Doubles of the pass tables of length M >= kShortestPlanLength.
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
