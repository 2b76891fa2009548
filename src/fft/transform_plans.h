// The data of one transform length held for a caller, and the transforms
// built on it: the interface the transform entry points and the wavelet
// family use.
//
// The data (fft/length_plan.h) is computed on first use and kept:
//   - the spectrum length 1501 (the fixed transforms, and the run-time
//     length the pipeline uses) once per process (fft/fixed_plans.h);
//   - other run-time lengths in a few recycled slots (fft/plan_cache.h).
// The reference build (WSJ_UNCACHED) recomputes everything on every call
// with the scalar kernel.  Every route gives the same bits.
#pragma once

#include <cstdint>

#include "fft/filter_products.h"
#include "fft/kernel_sets.h"
#include "fft/length_plan.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Selects the data of the fixed transforms of length 1501, built on the
// stored 4096-point tables dv2, dv3 and dv4.
struct FixedLength1501 {};

// The data of one transform length, held for the lifetime of the object.
class LengthData {
 public:
  // A run-time length n >= 1 (supported by the run-time transforms), on the
  // process's kernel set.
  explicit LengthData(int32_T n);
  // The same on a kernel set the processor runs (processor_runs), with data
  // of its own that is not kept: for comparing the sets.
  LengthData(int32_T n, KernelSet set);
  explicit LengthData(FixedLength1501);
  ~LengthData();
  LengthData(const LengthData &) = delete;
  LengthData &operator=(const LengthData &) = delete;

  // The forward transform of dv0 (which = 0) or dv1 (which = 1) to length n.
  const creal_T *filter_spectrum(int32_T which);
  // y[0..n-1] = forward transform of x[0..count-1], truncated or zero-padded
  // to n.  y must not overlap x.
  void forward(const real_T *x, int32_T count, creal_T *y);
  // y[0..n-1] = inverse transform (scaled by 1/n) of x[0..count-1],
  // truncated or zero-padded; y may be x itself.
  void inverse(const creal_T *x, int32_T count, creal_T *y);
  // The real parts of inverse's results only, out[k * stride] for
  // k = 0..n-1 (stride >= 1): the same bits, with less work.  out may
  // overlap x: x is read in full first.
  void inverse_real_parts(const creal_T *x, int32_T count, real_T *out, int32_T stride);
  // The same of the n values a wavelet level forms (fft/filter_products.h:
  // the analysis replaces its scaling spectrum V by G V as it goes), formed
  // as the transform reads them; out must not overlap the level's spectra.
  void inverse_real_parts(const AnalysisLevel &level, real_T *out, int32_T stride);
  void inverse_real_parts(const SynthesisLevel &level, real_T *out, int32_T stride);

 private:
  enum class Release { kNone, kRecycle, kFree };
  LengthPlan *plan_;
  Release release_;
};

}  // namespace wsj
