// Bluestein's algorithm in scalar steps, for the reference build and for
// plans without vector kernels: the weighted input, its spectrum, the
// product with the chirp spectrum, the inverse transform scaled by 1/M, the
// output weighting (and, inverse, the division by n with the zero rule,
// fft/zero_rule.h).  The vector convolution (fft/vector_bluestein.h) forms
// every value with the same operations.
#pragma once

#include "fft/length_plan.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// The transform in direction d of the n = p.n values x[0..count-1] (zero
// beyond) into y[0..n-1], on the plan's scalar chirp data (made before).
// x is read in full before y is written.
void bluestein_in_steps(LengthPlan &p, Direction d, const real_T *x, int32_T count, creal_T *y);
void bluestein_in_steps(LengthPlan &p, Direction d, const creal_T *x, int32_T count, creal_T *y);
// The same, only the real parts of the results written, to out[k * stride].
void bluestein_real_parts_in_steps(LengthPlan &p, Direction d, const creal_T *x, int32_T count, real_T *out,
                                   int32_T stride);

}  // namespace wsj
