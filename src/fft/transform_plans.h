// Call-invariant data of the transforms, kept between calls, and the
// transforms built on it.
//
// A transform of length n needs, besides its input, only data that depends
// on n and the direction: the twiddle tables of its radix-2 length, their
// vector layout, and on the Bluestein route the chirps and their spectra.
// All of it is computed by exactly the operations (and the platform's sin
// and cos) an uncached transform would use, so keeping it changes no bit of
// any result; it is computed on first use:
//   - length 1501 (the fixed transforms, and the run-time length the
//     pipeline uses) once per process, made thread-safe with pthread_once;
//   - other run-time lengths in a few recycled slots (lengths up to
//     kLongestCachedLength), handed to one caller at a time through atomic
//     pointers, so concurrent callers never share a mutable entry.
// The reference build (WSJ_UNCACHED) recomputes everything on every call
// with the scalar kernel, as the yardstick for the benchmarks.
#pragma once

#include <cstdint>

#include "fft/twiddle_plan.h"
#include "fft/vector_kernels.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

#ifdef WSJ_UNCACHED
inline constexpr bool kKeepInvariants = false;
#else
inline constexpr bool kKeepInvariants = true;
#endif

// Longest radix-2 length whose data is kept in a recycled slot.
inline constexpr int32_T kLongestCachedLength = 8192;

// The vector kernels of this processor (the widest it supports), or null in
// the reference build.
const VectorKernels *vector_kernels();

enum Direction { kForward = 0, kInverse = 1 };

// Vector layout of the stored 4096-point tables: dv2 with dv3 (forward), and
// by conjugation dv2 with dv4; null when the scalar kernel is to be used.
const TwiddlePlan *stored_tables_plan();

// The vector kernels' transform of a plan's length into creal_T values
// (inverse: the conjugated plan), each component times scale unless it is 0;
// the kernels' scratch comes from the workspaces.
void vector_transform(const creal_T *x, int32_T count, const TwiddlePlan &plan, bool inverse, real_T scale,
                      creal_T *y);

// Everything a transform of length n needs besides its input.
struct LengthPlan {
  int32_T n;
  int32_T length;  // radix-2 length: n itself (direct) or the Bluestein M
  bool direct;
  // Tables of `length`: cosine, forward (negated) sine, positive sine (the
  // inverse transform's sine table on either route).
  const real_T *costab;
  const real_T *sintab;
  const real_T *sintab_inverse;
  // Vector layout of the forward twiddles, when the vector kernels handle
  // this length; the inverse uses it conjugated (its sine table is the
  // exact negation of the forward one, checked when the plan is made).
  bool vector;
  TwiddlePlan plan;
  // Bluestein route, per direction, made on first use.  For the scalar
  // steps: the chirp (2n - 1 values) and its forward transform of `length`.
  // For the vector convolution: the chirp's upper half w[n - 1 + k],
  // k = 0..n-1, as real and imaginary parts, and the chirp's transform in
  // the padded split form (fft/vector_kernels.h).
  const creal_T *chirp[2];
  const creal_T *chirp_spectrum[2];
  const real_T *chirp_re[2];
  const real_T *chirp_im[2];
  const real_T *chirp_split_spectrum[2];
  // Forward transforms of dv0 and dv1 to length n; made on first use.
  const creal_T *filter_spectrum[2];
  bool permanent;  // shared for the life of the process, complete from the start
  void *owned[8];  // blocks to free with the plan
};

// Selects the data of the fixed transforms of length 1501, built on the
// stored 4096-point tables dv2, dv3 and dv4.
struct FixedLength1501 {};

// The data of one transform length, held for the lifetime of the object.
class LengthData {
 public:
  // A run-time length n >= 1 (supported by the run-time transforms).
  explicit LengthData(int32_T n);
  explicit LengthData(FixedLength1501);
  ~LengthData();
  LengthData(const LengthData &) = delete;
  LengthData &operator=(const LengthData &) = delete;

  const LengthPlan &plan() const { return *plan_; }
  // The forward transform of dv0 (which = 0) or dv1 (which = 1) to length n.
  const creal_T *filter_spectrum(int32_T which);
  // y[0..n-1] = forward transform of x[0..count-1], truncated or zero-padded
  // to n.  y must not overlap x.
  void forward(const real_T *x, int32_T count, creal_T *y);
  // y[0..n-1] = inverse transform (scaled by 1/n) of x[0..count-1],
  // truncated or zero-padded; y may be x itself.
  void inverse(const creal_T *x, int32_T count, creal_T *y);

 private:
  LengthPlan *plan_;
  bool release_;
};

}  // namespace wsj
