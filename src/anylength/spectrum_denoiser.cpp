// The steps of one any-length spectrum: the samples are brought onto an
// equally spaced grid (grid.h; or are that grid already), the grid gets its
// margins (margins.h) and is denoised in one window or window by window
// (windows.h), and the result is brought back onto the caller's positions.
#include "anylength/spectrum_denoiser.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "anylength/margins.h"
#include "anylength/natural_spline.h"
#include "anylength/windows.h"
#include "pipeline/stages.h"
#include "wavelet_smooth_jni/any_length.h"

namespace wsj {
namespace {

bool all_finite(const double in[], int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    if (!std::isfinite(in[i])) return false;
  }
  return true;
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

}  // namespace

int check_length_and_axis(const double *axis, int64_t n) {
  if (n < RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  if (n > RAMAN_DENOISE_ANY_LENGTH_MAX_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_LONG;
  if (axis != nullptr) return check_axis(axis, n).status;
  return RAMAN_DENOISE_OK;
}

SpectrumPlan plan_spectrum(const double *axis, int64_t n, EdgeRule rule) {
  const AxisShape shape = axis_shape(axis, n);
  const int64_t m = grid_length(n, rule);
  const bool resample = !(shape.equally_spaced && m == n);
  const bool pipeline_samples = !resample && m == kWindowLength;
  return {shape, rule, m, resample, grid_margins(m, pipeline_samples, rule)};
}

SharedPositions::~SharedPositions() { std::free(values_); }

int SharedPositions::make(const double *axis, const SpectrumPlan &plan) {
  if (!plan.resample) return RAMAN_DENOISE_OK;
  const auto n = static_cast<size_t>(plan.samples());
  values_ = static_cast<double *>(std::malloc(sizeof(double) * n));
  if (values_ == nullptr) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  if (!ascending_positions(axis, plan.shape, values_)) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  return RAMAN_DENOISE_OK;
}

bool take_spectrum_work(const SpectrumPlan &plan, SpectrumWork *work) {
  if (!allocate_any_length_work(plan.samples(), plan.grid_size, plan.extended_length(),
                                &work->arrays)) {
    return false;
  }
  work->pipeline = pipeline_work_pool.take();
  if (work->pipeline == nullptr) {
    free_any_length_work(&work->arrays);
    return false;
  }
  return true;
}

void give_back_spectrum_work(SpectrumWork *work) {
  pipeline_work_pool.give_back(work->pipeline);
  work->pipeline = nullptr;
  free_any_length_work(&work->arrays);
}

bool denoise_spectrum(const SpectrumPlan &plan, const double *positions, const double *in,
                      double *out, SpectrumWork &work) {
  const AnyLengthWork &arrays = work.arrays;
  const AxisOrder order = plan.shape.order;
  const int64_t n = plan.samples();
  const int64_t m = plan.grid_size;
  // Every read of in happens before out is written.
  if (!all_finite(in, n)) {
    for (int64_t i = 0; i < n; ++i) out[i] = std::numeric_limits<double>::quiet_NaN();
    return false;
  }
  for (int64_t i = 0; i < n; ++i) arrays.samples[i] = in[order.at(i)];

  const double *grid = arrays.samples;
  if (plan.resample) {
    if (positions != arrays.positions) {
      std::memcpy(arrays.positions, positions, sizeof(double) * static_cast<size_t>(n));
    }
    resample_onto_grid(arrays, n, m);
    grid = arrays.grid;
  }
  const int64_t before = plan.margins.before;
  const int64_t after = plan.margins.after;
  const bool levelled = plan.rule == EdgeRule::kMirrored;
  Chord chord{};
  if (levelled) {
    chord = extend_levelled(grid, m, before, after, arrays.extended);
  } else {
    extend_with_margins(grid, m, before, after, arrays.extended);
  }
  const bool safeguard = denoise_in_windows(arrays.extended, plan.extended_length(),
                                            arrays.denoised, arrays.window_in, arrays.window_out,
                                            *work.pipeline);
  double *result = arrays.denoised + before;
  if (levelled) restore_chord(chord, m, result);
  if (plan.resample) {
    resample_onto_positions(arrays, result, n, m);
    result = arrays.samples;
  }

  for (int64_t i = 0; i < n; ++i) out[order.at(i)] = result[i];
  return safeguard;
}

}  // namespace wsj
