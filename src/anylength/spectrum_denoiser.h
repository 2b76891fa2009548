// One spectrum of any length through the fixed pipeline, in work memory the
// caller holds: the steps a lone raman_denoise_any_length call runs, and
// every job of a batch.
//
// What depends on the length and the axis alone is made once (the plan, and
// for an axis that is not equally spaced the ascending sample positions);
// then, per spectrum: the samples in ascending axis order, onto the
// equally spaced grid (or taken as they are), margins around it (levelled
// under mirrored edges), the windows, back onto the caller's positions, into
// out in the caller's order.
#pragma once

#include <cstdint>

#include "anylength/axis.h"
#include "anylength/grid.h"
#include "anylength/work_memory.h"

namespace wsj {

struct PipelineWork;

// The status of the first problem of n and the axis (NULL: equally spaced),
// in the order the header lists them; RAMAN_DENOISE_OK when there is none.
int check_length_and_axis(const double *axis, int64_t n);

struct SpectrumPlan {
  AxisShape shape;
  EdgeRule rule;
  int64_t grid_size;  // m >= n
  // Whether the grid differs from the caller's samples (true unless they are
  // equally spaced and m == n).
  bool resample;
  Margins margins;
  int64_t samples() const { return shape.order.n; }
  int64_t extended_length() const { return margins.extended_length(grid_size); }
};

// The plan of a checked length and axis under an edge rule.
SpectrumPlan plan_spectrum(const double *axis, int64_t n, EdgeRule rule = EdgeRule::kExact);

// Everything one spectrum at a time works in: the any-length arrays and a
// pipeline workspace (from the pipeline's pool).  Reused from spectrum to
// spectrum: nothing in it carries over.
struct SpectrumWork {
  AnyLengthWork arrays;
  PipelineWork *pipeline;
};

// false (holding nothing) when the memory cannot be had.
bool take_spectrum_work(const SpectrumPlan &plan, SpectrumWork *work);
void give_back_spectrum_work(SpectrumWork *work);

// The ascending positions every worker of a batch reads: made once from the
// axis for a plan that resamples, none (null) otherwise.
class SharedPositions {
 public:
  SharedPositions() = default;
  SharedPositions(const SharedPositions &) = delete;
  SharedPositions &operator=(const SharedPositions &) = delete;
  ~SharedPositions();

  // RAMAN_DENOISE_OK, RAMAN_DENOISE_ERROR_OUT_OF_MEMORY, or
  // RAMAN_DENOISE_ERROR_BAD_ARGUMENT for an axis too uneven
  // (ascending_positions).
  int make(const double *axis, const SpectrumPlan &plan);
  const double *values() const { return values_; }

 private:
  double *values_ = nullptr;
};

// Denoises in[0..n-1] into out[0..n-1].  positions: the plan's ascending
// positions (ascending_positions, n values) when plan.resample, else unused:
// another array is only read (so one serves every worker of a batch),
// work.arrays.positions itself is used up.  in is read completely before
// out is written (so out may be in).  Returns whether any window's peak
// weights took the pipeline's safeguard (false for a spectrum holding a
// non-finite sample, which runs no window).
bool denoise_spectrum(const SpectrumPlan &plan, const double *positions, const double *in,
                      double *out, SpectrumWork &work);

}  // namespace wsj
