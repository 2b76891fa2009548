// Denoising of n samples on the caller's axis: the samples are brought onto
// an equally spaced grid (grid.h; or are that grid already), the grid gets
// its margins (margins.h) and is denoised in one window or window by window
// (windows.h), and the result is brought back onto the caller's positions.
#include "wavelet_smooth_jni/any_length.h"

#include <cmath>
#include <limits>

#include "anylength/axis.h"
#include "anylength/grid.h"
#include "anylength/margins.h"
#include "anylength/natural_spline.h"
#include "anylength/windows.h"
#include "anylength/work_memory.h"

namespace wsj {
namespace {

int check_arguments(const double *in, const double *axis, int64_t n, const double *out) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (n < RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  if (n > RAMAN_DENOISE_ANY_LENGTH_MAX_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_LONG;
  if (axis != nullptr) return check_axis(axis, n).status;
  return RAMAN_DENOISE_OK;
}

bool all_finite(const double in[], int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    if (!std::isfinite(in[i])) return false;
  }
  return true;
}

struct Plan {
  AxisShape shape;
  int64_t grid_size;  // m >= n
  // Whether the grid differs from the caller's samples (true unless they are
  // equally spaced and m == n).
  bool resample;
  Margins margins;
};

Plan plan_for(const double *axis, int64_t n) {
  const AxisShape shape = axis_shape(axis, n);
  const int64_t m = grid_length(n);
  const bool resample = !(shape.equally_spaced && m == n);
  const bool exact = !resample && m == kWindowLength;
  return {shape, m, resample, grid_margins(m, exact)};
}

// m equally spaced points from the first to the last position: first +
// (k / (m - 1)) * span, never past the last, which is taken exactly.
void grid_over(const double positions[], int64_t n, int64_t m, double grid[]) {
  const double first = positions[0];
  const double last = positions[n - 1];
  const double span = last - first;
  const double intervals = static_cast<double>(m - 1);
  for (int64_t k = 0; k < m - 1; ++k) {
    const double point = first + (static_cast<double>(k) / intervals) * span;
    grid[k] = std::fmin(point, last);
  }
  grid[m - 1] = last;
}

// The caller's positions in grid steps, (p - first) / span * (m - 1): 0 for
// the first, exactly m - 1 for the last.
void to_grid_steps(double positions[], int64_t n, int64_t m) {
  const double first = positions[0];
  const double span = positions[n - 1] - first;
  const double intervals = static_cast<double>(m - 1);
  for (int64_t i = 0; i < n; ++i) positions[i] = ((positions[i] - first) / span) * intervals;
}

// samples at positions -> grid (spline through the caller's samples).
void resample_onto_grid(const AnyLengthWork &work, int64_t n, int64_t m) {
  spline_second_derivatives(work.positions, work.samples, n, work.curvature, work.scratch);
  grid_over(work.positions, n, m, work.grid_positions);
  spline_values(work.positions, work.samples, work.curvature, n, work.grid_positions, m,
                work.grid);
}

// denoised grid -> samples at positions (spline through the grid, whose
// points are numbered 0..m-1).
void resample_onto_positions(const AnyLengthWork &work, const double denoised_grid[], int64_t n,
                             int64_t m) {
  for (int64_t k = 0; k < m; ++k) work.grid_positions[k] = static_cast<double>(k);
  spline_second_derivatives(work.grid_positions, denoised_grid, m, work.curvature, work.scratch);
  to_grid_steps(work.positions, n, m);
  spline_values(work.grid_positions, denoised_grid, work.curvature, m, work.positions, n,
                work.samples);
}

int denoise(const double *in, const double *axis, int64_t n, double *out) {
  const Plan plan = plan_for(axis, n);
  const AxisOrder order = plan.shape.order;
  const int64_t m = plan.grid_size;
  const int64_t extended_length = plan.margins.extended_length(m);
  AnyLengthWork work;
  if (!allocate_any_length_work(n, m, extended_length, &work)) {
    return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  }
  if (plan.resample && !ascending_positions(axis, plan.shape, work.positions)) {
    free_any_length_work(&work);
    return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  }
  // Every read of in and axis happens before out is written.
  if (!all_finite(in, n)) {
    free_any_length_work(&work);
    for (int64_t i = 0; i < n; ++i) out[i] = std::numeric_limits<double>::quiet_NaN();
    return RAMAN_DENOISE_OK;
  }
  for (int64_t i = 0; i < n; ++i) work.samples[i] = in[order.at(i)];

  const double *grid = work.samples;
  if (plan.resample) {
    resample_onto_grid(work, n, m);
    grid = work.grid;
  }
  extend_with_margins(grid, m, plan.margins.before, plan.margins.after, work.extended);
  denoise_in_windows(work.extended, extended_length, work.denoised, work.window_in,
                     work.window_out);
  const double *result = work.denoised + plan.margins.before;
  if (plan.resample) {
    resample_onto_positions(work, result, n, m);
    result = work.samples;
  }

  for (int64_t i = 0; i < n; ++i) out[order.at(i)] = result[i];
  free_any_length_work(&work);
  return RAMAN_DENOISE_OK;
}

}  // namespace
}  // namespace wsj

extern "C" int raman_denoise_any_length(const double *in, const double *axis, int64_t n,
                                        double *out) {
  const int status = wsj::check_arguments(in, axis, n, out);
  if (status != RAMAN_DENOISE_OK) return status;
  return wsj::denoise(in, axis, n, out);
}
