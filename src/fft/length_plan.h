// Everything a transform of one length needs besides its input, and how a
// plan is made, owned and freed.
//
// A transform of length n needs only data that depends on n and the
// direction: the twiddle tables of its radix-2 length, their vector layout,
// and on the Bluestein route the chirps and their spectra.  All of it is
// computed by exactly the operations (and the platform's sin and cos) an
// uncached transform would use, so keeping it changes no bit of any result.
#pragma once

#include <cstdint>

#include "fft/bluestein.h"
#include "fft/heap.h"
#include "fft/kernel_sets.h"
#include "fft/radix2.h"
#include "fft/twiddle_plan.h"
#include "fft/vector_kernels.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

enum Direction { kForward = 0, kInverse = 1 };

// The radix-2 length a transform of n >= 1 points works on: n itself when
// it is a power of two (the direct route), else the Bluestein length.
constexpr int32_T radix2_length_of(int32_T n) { return is_power_of_two(n) ? n : bluestein_length(n); }

struct LengthPlan {
  int32_T n;
  int32_T length;  // radix-2 length: n itself (direct) or the Bluestein M
  bool direct;
  // Tables of `length`: cosine, forward (negated) sine, positive sine (the
  // inverse transform's sine table on either route).
  const real_T *costab;
  const real_T *sintab;
  const real_T *sintab_inverse;
  // The vector kernels this plan runs on, or null for the scalar kernel:
  // set when the plan's kernel set is a vector set that takes this length.
  // Then `plan` is the vector layout of the forward twiddles; the inverse
  // uses it conjugated (its sine table is the exact negation of the forward
  // one, checked when the plan is made).
  const VectorKernels *kernels;
  TwiddlePlan plan;
  // Bluestein route, per direction, made on first use.  For the scalar
  // steps: the chirp (2n - 1 values) and its forward transform of `length`.
  // For the vector convolution: the chirp's upper half w[n - 1 + k],
  // k = 0..n-1, as real and imaginary parts, and the chirp's transform in
  // the order the product pass reads it (fft/vector_kernels.h,
  // chirp_for_product).
  const creal_T *chirp[2];
  const creal_T *chirp_spectrum[2];
  const real_T *chirp_re[2];
  const real_T *chirp_im[2];
  const real_T *chirp_product_spectrum[2];
  // Forward transforms of dv0 and dv1 to length n; made on first use.
  const creal_T *filter_spectrum[2];
  // The plan's own scratch (lengths beyond the pooled workspaces,
  // fft/transform_scratch.h): two buffers, made on first use.
  real_T *scratch[2];
  void *owned[10];  // blocks to free with the plan
  int64_t bytes;    // their size, the plan itself included
};

// Whether a Bluestein transform of this plan runs on the vector convolution
// (split buffers, split chirp data) rather than on the scalar steps
// (creal_T buffers).
inline bool vector_convolution(const LengthPlan &p) { return p.kernels != nullptr && !p.direct; }

// An empty plan (every member zero) on the heap, and its release with every
// block it owns; `own` hands a heap block of `bytes` bytes to the plan.
LengthPlan *new_plan();
void free_plan(LengthPlan *p);
void own(LengthPlan &p, void *block, int64_t bytes);

// A heap block of `count` values owned by the plan.
template <typename T>
T *allocate_owned(LengthPlan &p, int64_t count);

// A plan of run-time length n >= 1 for the kernel set: tables built by the
// run-time generator (on the direct route the inverse sine table is the
// inverse form's sine table), and their vector layout where the set's
// kernels take the length.  The kernels then read the layout only, and the
// plan keeps no tables (costab, sintab and sintab_inverse are null).
LengthPlan *new_run_time_plan(int32_T n, KernelSet set);

// The fixed length 1501 over the stored 4096-point tables dv2, dv3, dv4.
void set_fixed_tables(LengthPlan &p);

// Adds the vector layout of the plan's forward twiddles for the set (into
// `values`, twiddle_plan_values(length) doubles, or a block of the plan's
// own when values is null), if the set's kernels take the plan's length.
void add_vector_layout(LengthPlan &p, KernelSet set, real_T *values = nullptr);

template <typename T>
T *allocate_owned(LengthPlan &p, int64_t count) {
  T *block = allocate_array<T>(count);
  own(p, block, static_cast<int64_t>(sizeof(T)) * count);
  return block;
}

}  // namespace wsj
