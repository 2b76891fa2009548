// Axis checks and ascending positions.
#include "anylength/axis.h"

#include <cfloat>
#include <cmath>

#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/status.h"

namespace wsj {
namespace {

// Tolerance of one step against the mean step, in units of DBL_EPSILON * X:
// values rounded from a0 + i * step (up to 1.5 ulp of X each) move a step by
// at most 3 of them; the mean step carries its own rounding.
constexpr double kSpacingUlps = 8.0;

bool ascends(const double axis[]) { return axis[1] > axis[0]; }

bool is_equally_spaced(const double axis[], int64_t n) {
  const double first = axis[0];
  const double last = axis[n - 1];
  const double largest = std::fmax(std::fabs(first), std::fabs(last));
  const double tolerance = kSpacingUlps * DBL_EPSILON * largest;
  // Halves keep the span finite for any two finite values.
  const double mean_half_step = (last * 0.5 - first * 0.5) / static_cast<double>(n - 1);
  for (int64_t i = 1; i < n; ++i) {
    const double half_step = axis[i] * 0.5 - axis[i - 1] * 0.5;
    if (!(std::fabs(half_step - mean_half_step) <= tolerance * 0.5)) return false;
  }
  return true;
}

// 2^-e where 2^e <= mean step < 2^(e+1), the step taken in ascending order.
double unit_step_scale(const double axis[], const AxisOrder &order) {
  const double first = axis[order.at(0)];
  const double last = axis[order.at(order.n - 1)];
  const double mean_half_step = (last * 0.5 - first * 0.5) / static_cast<double>(order.n - 1);
  return std::ldexp(1.0, -(std::ilogb(mean_half_step) + 1));
}

}  // namespace

AxisFault check_axis(const double axis[], int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    if (!std::isfinite(axis[i])) return {RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE, i};
  }
  for (int64_t i = 1; i < n; ++i) {
    if (axis[i] == axis[i - 1]) return {RAMAN_DENOISE_ERROR_AXIS_REPEATED, i};
  }
  if (n < 2) return {RAMAN_DENOISE_OK, 0};
  const bool up = ascends(axis);
  for (int64_t i = 1; i < n; ++i) {
    if ((axis[i] > axis[i - 1]) != up) return {RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC, i};
  }
  return {RAMAN_DENOISE_OK, 0};
}

AxisShape axis_shape(const double axis[], int64_t n) {
  if (axis == nullptr) return {{n, false}, true};
  return {{n, !ascends(axis)}, is_equally_spaced(axis, n)};
}

int64_t first_merged_position(const double axis[], const AxisShape &shape) {
  if (shape.equally_spaced) return -1;
  const AxisOrder &order = shape.order;
  const double scale = unit_step_scale(axis, order);
  for (int64_t i = 1; i < order.n; ++i) {
    if (!(axis[order.at(i)] * scale > axis[order.at(i - 1)] * scale)) return i;
  }
  return -1;
}

bool ascending_positions(const double axis[], const AxisShape &shape, double positions[]) {
  const int64_t n = shape.order.n;
  if (shape.equally_spaced) {
    for (int64_t i = 0; i < n; ++i) positions[i] = static_cast<double>(i);
    return true;
  }
  const double scale = unit_step_scale(axis, shape.order);
  for (int64_t i = 0; i < n; ++i) positions[i] = axis[shape.order.at(i)] * scale;
  return first_merged_position(axis, shape) < 0;
}

}  // namespace wsj

extern "C" int raman_denoise_check_axis(const double *axis, int64_t n, int64_t *index) {
  if (index != nullptr) *index = -1;
  if (axis == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (n < 1) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  const wsj::AxisFault fault = wsj::check_axis(axis, n);
  if (fault.status != RAMAN_DENOISE_OK) {
    if (index != nullptr) *index = fault.index;
    return fault.status;
  }
  // One value has neither a direction nor a spacing to merge.
  if (n < 2) return RAMAN_DENOISE_OK;
  const wsj::AxisShape shape = wsj::axis_shape(axis, n);
  const int64_t merged = wsj::first_merged_position(axis, shape);
  if (merged < 0) return RAMAN_DENOISE_OK;
  if (index != nullptr) *index = shape.order.at(merged);
  return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
}
