// Vector forms of the radix-2 transforms and of the pointwise steps of
// Bluestein's algorithm, one set per instruction set.
//
// Every set computes bit for bit what the scalar kernel of fft/radix2.h and
// the scalar Bluestein steps compute: each butterfly performs the same
// rounded products and sums on the same operands; only independent
// butterflies are reordered (several offsets side by side in one register,
// and several stages per pass over the data while a block sits in cache).
// No operation is fused or reassociated.  (The sign of a NaN may differ: a
// product with a negated factor stands in for a negated product.)
#pragma once

#include "fft/twiddle_plan.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// The buffers of Bluestein's algorithm in the vector kernels (weighted
// input, spectra, convolution, chirp spectrum) leave a gap of kLayoutGap
// values after every kLayoutSegment values: value i lies at
// i + kLayoutGap * (i / kLayoutSegment).  Rows of a pass lie a power of two
// of values apart; without the gaps, rows 4 KB apart would all fall into one
// set of a first-level cache and evict each other.
inline constexpr int32_T kLayoutSegment = 512;
inline constexpr int32_T kLayoutGap = 4;

// One Bluestein convolution of length-n data with its chirp over M points,
// its M-value buffers in the padded layout.  A plain aggregate, like
// TwiddlePlan.
struct ChirpConvolution {
  int32_T n;                       // transform length, >= 2
  int32_T length;                  // M, a power of two >= 2n - 1
  const creal_T *chirp;            // 2n - 1 values w[n - 1 + m]
  const creal_T *chirp_spectrum;   // M-point forward transform of the chirp (padded)
  TwiddlePlan plan;                // forward twiddles of length M
  real_T scale;                    // 1/M: the inverse transform's factor
  creal_T *weighted;               // weighted input in [0, n), zeros beyond (padded)
  creal_T *spectrum;               // scratch (padded)
  creal_T *convolution;            // scratch (padded)
};

struct VectorKernels {
  const char *name;
  // Shortest transform length the kernels handle; shorter ones are left to
  // the scalar kernel.
  int32_T min_length;
  // Out-of-place radix-2 transform of the first min(count, length) values of
  // x, zero-padded: forward with the plan's twiddles, or with conjugate set
  // the transform whose sine table is the negated one (the inverse).  y is
  // contiguous or, with padded set, in the padded layout.
  void (*transform)(const creal_T *x, int32_T count, int32_T length, const TwiddlePlan &plan,
                    bool conjugate, bool padded, creal_T *y);
  // The forward transform of real samples (imaginary parts zero).
  void (*transform_real)(const real_T *x, int32_T count, int32_T length, const TwiddlePlan &plan,
                         creal_T *y);
  // out[k] = conj(w[n - 1 + k]) * (scale * (weighted (*) w)[n - 1 + k]) for
  // k = 0..n-1: spectrum of the weighted input, product with the chirp
  // spectrum, inverse transform, output weighting.  Needs length >= 64.
  // The weighted input and its zero tail are left as they are.
  void (*convolve)(const ChirpConvolution &c, creal_T *out);
  // Weighted input y[k] = conj(w[k]) * x[k] for k < count, zero for
  // count <= k < n, in the padded layout; w the upper half of a chirp
  // (w[0] its centre).
  void (*weigh_real)(const creal_T *w, const real_T *x, int32_T count, int32_T n, creal_T *y);
  void (*weigh_complex)(const creal_T *w, const creal_T *x, int32_T count, int32_T n, creal_T *y);
  // y[k] = y[k] / length with exact zeros kept out of the division
  // (they come out +0.0), k = 0..count-1.
  void (*divide_keeping_positive_zero)(creal_T *y, int32_T count, real_T length);
};

// Two complex values per register: for x86-64 processors with AVX2 (built
// with AVX2 but without fused multiply-add); null on other architectures.
const VectorKernels *wide_vector_kernels();
// One complex value per register: SSE2 on x86-64, NEON on AArch64, plain
// vector extensions elsewhere.
const VectorKernels &narrow_vector_kernels();

}  // namespace wsj
