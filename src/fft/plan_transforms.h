// The transforms of one length on its plan (fft/length_plan.h): radix-2
// directly or by Bluestein's algorithm, on the plan's kernels.
#pragma once

#include <cstdint>

#include "fft/filter_products.h"
#include "fft/length_plan.h"
#include "fft/twiddle_plan.h"
#include "fft/vector_kernels.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// The vector kernels' transform of a plan's length into creal_T values
// (inverse: the conjugated plan), each component times scale unless it is 0;
// the kernels' scratch comes from the workspaces.
void vector_transform(const VectorKernels &kernels, const creal_T *x, int32_T count, const TwiddlePlan &plan,
                      bool inverse, real_T scale, creal_T *y);

// Radix-2 transform of the plan's radix-2 length of x[0..count-1],
// zero-padded, into y; inverse selects the positive sine table (no scaling
// here).  y must not overlap x.
void radix2(LengthPlan &p, const creal_T *x, int32_T count, bool inverse, creal_T *y);

// y[0..n-1] = forward transform of the real x[0..count-1] (count <= n used,
// zero-padded).  y must not overlap x.
void forward_real(LengthPlan &p, const real_T *x, int32_T count, creal_T *y);

// y[0..n-1] = inverse transform of x[0..count-1] (count <= n used,
// zero-padded), scaled by 1/n: by the reciprocal on the direct route, by
// division with the zero rule on the Bluestein route.  x is read in full
// before y is written, so y may be x.
void inverse_complex(LengthPlan &p, const creal_T *x, int32_T count, creal_T *y);

// The real parts of inverse_complex's results, out[k * stride] for
// k = 0..n-1 (stride >= 1): the same bits, without making the imaginary
// parts beyond what the zero rule needs.  x is read in full before out is
// written.
void inverse_real_parts(LengthPlan &p, const creal_T *x, int32_T count, real_T *out, int32_T stride);

// The inverse transform of a wavelet level's values (fft/filter_products.h;
// n values, the analysis replacing its scaling spectrum as it goes), real
// parts only, as inverse_real_parts: on the vector convolution the values
// are formed as the transform reads them, elsewhere first.
void inverse_real_parts(LengthPlan &p, const AnalysisLevel &level, real_T *out, int32_T stride);
void inverse_real_parts(LengthPlan &p, const SynthesisLevel &level, real_T *out, int32_T stride);

// The forward transform of dv0 (which = 0) or dv1 (which = 1) to length n,
// made on first use and kept with the plan.
const creal_T *filter_spectrum(LengthPlan &p, int32_T which);

// Makes every lazily made part of a plan that is to be shared.
void complete(LengthPlan &p);

}  // namespace wsj
