// Vector forms of the radix-2 transforms and of the pointwise steps of
// Bluestein's algorithm, one set per instruction set.
//
// Every set computes bit for bit what the scalar kernel of fft/radix2.h and
// the scalar Bluestein steps compute: each butterfly performs the same
// rounded products and sums on the same operands; only independent
// butterflies are reordered (several offsets side by side in one register,
// and several stages per pass over the data).  No operation is fused or
// reassociated.  (The sign of a NaN may differ: a product with a negated
// factor stands in for a negated product.)
#pragma once

#include "fft/filter_products.h"
#include "fft/twiddle_plan.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// The work buffers of the vector kernels hold complex values in blocks of
// four: the four real parts, then the four imaginary parts (64 bytes, one
// cache line).  In the padded form a gap of one block follows every
// kSplitSegment values, so that the rows of a pass, a power of two of values
// apart, do not all fall into one set of a first-level cache and evict each
// other.  Value j's real part lies at double
//   8 * (j / 4 + gap * (j / kSplitSegment)) + j % 4
// and its imaginary part 4 doubles further (gap 1 padded, 0 plain).
inline constexpr int32_T kSplitSegment = 512;
// Split buffers start on a 64-byte boundary, so that each block is one
// cache line (a block across two lines costs every access to it twice).
inline constexpr int32_T kSplitAlignment = 64;

namespace {
// Doubles of a padded split buffer of `length` values (a multiple of 4).
// (Internal linkage: the wide kernel unit includes this header.)
constexpr int32_T split_capacity(int32_T length) { return 8 * (length / 4 + length / kSplitSegment); }
}  // namespace

// One Bluestein convolution of length-n data with its chirp over M points,
// its buffers in the padded split form.  A plain aggregate, like TwiddlePlan.
struct ChirpConvolution {
  int32_T n;                       // transform length, >= 2
  int32_T length;                  // M, a power of two >= 2n - 1, >= kShortestPlanLength
  const real_T *chirp_re;          // w[n - 1 + k], k = 0..n-1: real parts
  const real_T *chirp_im;          // and imaginary parts
  const real_T *chirp_spectrum;    // M-point forward transform of the whole chirp, in the
                                   // product pass's order (chirp_for_product)
  TwiddlePlan plan;                // forward twiddles of length M
  real_T scale;                    // 1/M: the inverse transform's factor
  bool divide;                     // inverse transform: the result divided by n
  real_T *spectrum;                // scratch
  real_T *convolution;             // scratch
};

struct VectorKernels {
  const char *name;
  // Out-of-place radix-2 transform (length >= kShortestPlanLength) of the
  // first min(count, length) values of x, zero-padded: forward with the
  // plan's twiddles, or with conjugate set the transform whose sine table is
  // the negated one (the inverse).  y receives creal_T values, each
  // multiplied by `scale` unless it is 0; `scratch` holds a padded split
  // buffer of the length.
  void (*transform)(const creal_T *x, int32_T count, int32_T length, const TwiddlePlan &plan,
                    bool conjugate, real_T *scratch, real_T scale, creal_T *y);
  // The forward transform into the padded split form.
  void (*transform_split)(const creal_T *x, int32_T count, int32_T length, const TwiddlePlan &plan,
                          real_T *y);
  // A chirp spectrum in the padded split form (from transform_split), put
  // in the order the Bluestein convolution's product pass reads it, so that
  // it streams through the cache instead of being visited column by column
  // in bit-reversed order: 2 length doubles, the columns of W values in the
  // pass's order, each column's eight rows as W real parts then W imaginary
  // parts.  The values themselves are not touched.
  void (*chirp_for_product)(const real_T *split, int32_T length, real_T *out);
  // The forward transform of real samples (imaginary parts zero) into creal_T.
  void (*transform_real)(const real_T *x, int32_T count, int32_T length, const TwiddlePlan &plan,
                         real_T *scratch, creal_T *y);
  // Bluestein's algorithm on x[0..count-1] (count <= n, zero beyond), real
  // or complex: with the weighted input u[k] = conj(w[n - 1 + k]) x[k],
  //   out[k] = conj(w[n - 1 + k]) * (scale * (u (*) w)[n - 1 + k]),
  // k = 0..n-1, divided by n with exact zeros kept out of the division when
  // c.divide is set: the spectrum of u, its product with the chirp spectrum,
  // the inverse transform and the output weighting.  x is read in full
  // before out is written.
  void (*convolve_real)(const ChirpConvolution &c, const real_T *x, int32_T count, creal_T *out);
  void (*convolve_complex)(const ChirpConvolution &c, const creal_T *x, int32_T count, creal_T *out);
  // The same on complex x, only the real parts of the results written:
  // out[k * stride] = Re of out[k] above (the imaginary parts are not
  // divided).
  void (*convolve_complex_real_parts)(const ChirpConvolution &c, const creal_T *x, int32_T count, real_T *out,
                                      int32_T stride);
  // The same on the n values a wavelet level forms as they are read
  // (fft/filter_products.h; the analysis updates its scaling spectrum).
  void (*convolve_analysis_real_parts)(const ChirpConvolution &c, const AnalysisLevel &level, real_T *out,
                                       int32_T stride);
  void (*convolve_synthesis_real_parts)(const ChirpConvolution &c, const SynthesisLevel &level, real_T *out,
                                        int32_T stride);
};

// Four values per 256-bit register: for x86-64 processors with AVX2 (built
// with AVX2 but without fused multiply-add); null on other architectures.
const VectorKernels *wide_vector_kernels();
// Two values per 128-bit register: SSE2 on x86-64, NEON on AArch64, plain
// vector extensions elsewhere.
const VectorKernels &narrow_vector_kernels();

}  // namespace wsj
