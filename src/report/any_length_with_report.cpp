// Despiking, any-length denoising and the report of one spectrum of n
// samples: the 1.1 report (raman_denoise_any_length_with_report, exact
// edges) or the 1.2 quality figures under a chosen edge rule
// (raman_denoise_any_length_with_quality), through the steps of
// report/any_length_reporter.h.
#include "anylength/any_length_traced.h"
#include "anylength/spectrum_denoiser.h"
#include "report/any_length_reporter.h"
#include "runtime/batch_options.h"
#include "wavelet_smooth_jni/report.h"

namespace wsj::report {
namespace {

using despike::check_despike_choice;
using despike::DespikeChoice;

// Despiking (as chosen), denoising under the rule, then the figures the
// target asks for, by one AnyLengthReporter; in, axis, n and out checked
// already.
int despike_denoise_report(const double *in, const double *axis, int64_t n, EdgeRule rule,
                           const DespikeChoice &choice, double *out, uint8_t *mask,
                           const FigureTarget &target) {
  const Figures figures = target.quality != nullptr ? Figures::quality
                          : target.report != nullptr ? Figures::report
                                                     : Figures::none;
  const int status = check_work_size(n, choice, figures);
  if (status != RAMAN_DENOISE_OK) return status;
  const SpectrumPlan plan = plan_spectrum(axis, n, rule);
  AnyLengthReporter reporter;
  if (!reporter.start(plan, choice, figures)) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  double *positions = reporter.own_positions();
  if (plan.resample && !ascending_positions(axis, plan.shape, positions)) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  // in is read in full before out is written; axis was read by the plan and
  // the positions.
  reporter.despike_alone(in);
  reporter.denoise(positions, out, target, mask);
  return RAMAN_DENOISE_OK;
}

}  // namespace
}  // namespace wsj::report

using namespace wsj::report;

extern "C" int raman_denoise_any_length_with_report(const double *in, const double *axis,
                                                    int64_t n, int despike, double narrowest_band,
                                                    double *out, uint8_t *mask,
                                                    raman_denoise_report *report) {
  int status = wsj::check_any_length_arguments(in, axis, n, out);
  if (status != RAMAN_DENOISE_OK) return status;
  DespikeChoice choice;
  status = check_despike_choice(despike, narrowest_band, 0, false, &choice);
  if (status != RAMAN_DENOISE_OK) return status;
  return despike_denoise_report(in, axis, n, wsj::EdgeRule::kExact, choice, out, mask,
                                {report, nullptr});
}

extern "C" int raman_denoise_any_length_with_quality(const double *in, const double *axis,
                                                     int64_t n, int edges, int despike,
                                                     double narrowest_band, double *out,
                                                     uint8_t *mask,
                                                     raman_denoise_quality *quality) {
  int status = wsj::check_any_length_arguments(in, axis, n, out);
  if (status != RAMAN_DENOISE_OK) return status;
  wsj::EdgeRule rule;
  if (!wsj::edge_rule_of(edges, &rule)) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  DespikeChoice choice;
  status = check_despike_choice(despike, narrowest_band, 0, false, &choice);
  if (status != RAMAN_DENOISE_OK) return status;
  return despike_denoise_report(in, axis, n, rule, choice, out, mask, {nullptr, quality});
}

extern "C" int raman_denoise_any_length_with_options(const double *in, const double *axis, int64_t n,
                                                     const raman_denoise_batch_options *options,
                                                     double *out, uint8_t *mask,
                                                     raman_denoise_quality *quality) {
  const raman_denoise_batch_options chosen = wsj::batch_options_of_1_2(options);
  return raman_denoise_any_length_with_quality(in, axis, n, chosen.edges, chosen.despike, chosen.narrowest_band,
                                               out, mask, quality);
}
