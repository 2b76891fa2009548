// Denoising of n samples on the caller's axis: one spectrum through the
// steps of spectrum_denoiser.h, in work memory of its own.
#include "wavelet_smooth_jni/any_length.h"

#include "anylength/any_length_traced.h"
#include "anylength/axis.h"
#include "anylength/spectrum_denoiser.h"
#include "anylength/windows.h"

namespace wsj {

int check_any_length_arguments(const double *in, const double *axis, int64_t n, const double *out) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  // A null axis is passed on rather than refused here: axis_shape treats it as equally spaced and
  // ascending.
  return check_length_and_axis(axis, n);
}

int denoise_any_length(const double *in, const double *axis, int64_t n, double *out,
                       bool *peak_weight_safeguard, EdgeRule rule) {
  const int status = check_any_length_arguments(in, axis, n, out);
  if (status != RAMAN_DENOISE_OK) return status;

  const SpectrumPlan plan = plan_spectrum(axis, n, rule);
  SpectrumWork work;
  // From here the work is held, so each later return has to give it back first.
  if (!take_spectrum_work(plan, &work)) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  double *positions = work.arrays.positions;
  // Positions are filled only for a resampled grid. The call fails when scaling merges two
  // neighbouring positions, which would leave the spline a knot interval of zero width to divide
  // by.
  if (plan.resample && !ascending_positions(axis, plan.shape, positions)) {
    give_back_spectrum_work(&work);
    return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  }
  const bool safeguard = denoise_spectrum(plan, positions, in, out, work);
  give_back_spectrum_work(&work);
  // Written on success only; after an error the caller's flag keeps its earlier value.
  if (peak_weight_safeguard != nullptr) *peak_weight_safeguard = safeguard;
  return RAMAN_DENOISE_OK;
}

}  // namespace wsj

extern "C" int raman_denoise_any_length(const double *in, const double *axis, int64_t n,
                                        double *out) {
  return wsj::denoise_any_length(in, axis, n, out, nullptr);
}

extern "C" int raman_denoise_any_length_edges(const double *in, const double *axis, int64_t n,
                                              int edges, double *out) {
  // These checks run again inside denoise_any_length. Running them here first makes a null pointer
  // or a bad axis win over an unknown edges value.
  const int status = wsj::check_any_length_arguments(in, axis, n, out);
  if (status != RAMAN_DENOISE_OK) return status;
  wsj::EdgeRule rule;
  // A false return leaves rule unset, so it must not be used past this point.
  if (!wsj::edge_rule_of(edges, &rule)) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  return wsj::denoise_any_length(in, axis, n, out, nullptr, rule);
}

extern "C" int raman_denoise_plan_any_length(const double *axis, int64_t n, int edges,
                                             raman_denoise_any_length_plan *plan) {
  if (plan == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  const int status = wsj::check_length_and_axis(axis, n);
  if (status != RAMAN_DENOISE_OK) return status;
  wsj::EdgeRule rule;
  if (!wsj::edge_rule_of(edges, &rule)) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  const wsj::SpectrumPlan chosen = wsj::plan_spectrum(axis, n, rule);
  // The same test decides the result of ascending_positions, so merged positions are refused here
  // without taking memory for them.
  if (wsj::first_merged_position(axis, chosen.shape) >= 0) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  // Filled aside and copied at the end, so *plan stays untouched on every error return.
  raman_denoise_any_length_plan result{};
  result.grid_points = chosen.grid_size;
  // Windows are counted over the grid with its margins. For 100 samples under exact edges,
  // grid_length gives 3 * 99 + 1 = 298, and margins of 601 and 602 bring that to 1501.
  result.pipeline_calls = wsj::window_layout(chosen.extended_length()).count;
  result.resampled = chosen.resample ? 1 : 0;
  result.equally_spaced = chosen.shape.equally_spaced ? 1 : 0;
  result.descending = chosen.shape.order.descending ? 1 : 0;
  *plan = result;
  return RAMAN_DENOISE_OK;
}
