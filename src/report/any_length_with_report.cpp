// Despiking, any-length denoising and the report of one spectrum of n
// samples: the 1.1 report (raman_denoise_any_length_with_report, exact
// edges) or the 1.2 quality figures under a chosen edge rule
// (raman_denoise_any_length_with_quality).  Despiking and the report take
// the samples in ascending axis order, as the any-length denoiser does, so
// that a descending axis gives exactly the mirror image of the ascending
// result.
#include <cstring>

#include "anylength/any_length_traced.h"
#include "anylength/axis.h"
#include "despike/candidates.h"
#include "despike/despiker.h"
#include "report/quality.h"
#include "report/quality_report.h"
#include "report/spectrum_reporter.h"
#include "wavelet_smooth_jni/report.h"

namespace wsj::report {
namespace {

// Where the figures of a call go: at most one of the two is not null.
struct ReportTarget {
  raman_denoise_report *report;
  raman_denoise_quality *quality;
  // Doubles of work memory per sample the figures need.
  std::int64_t work_per_sample() const {
    if (quality != nullptr) return kQualityWorkPerSample;
    return report != nullptr ? 1 : 0;
  }
};

// The call's heap memory, taken before anything is written.
struct AnyLengthReportWork {
  despike::Block<double> ascending;  // the samples in ascending axis order, despiked there
  despike::Block<double> despiked;   // the same in the caller's order, then the result ascending
  despike::Block<double> report_work;
  despike::Block<std::uint8_t> flags;  // ascending
  despike::Despiker despiker;

  bool allocate(std::int64_t n, const DespikeChoice &choice, std::int64_t report_doubles) {
    if (choice.despiking() && !despiker.allocate(n, choice.narrowest_band)) return false;
    return ascending.allocate(n) && despiked.allocate(n) && report_work.allocate(report_doubles) &&
           flags.allocate(n);
  }
};

// to[order.at(i)] = from[i] for every i (and back: the order is its own
// inverse).
template <typename T>
void reorder(const T from[], const AxisOrder &order, T to[]) {
  for (std::int64_t i = 0; i < order.n; ++i) to[order.at(i)] = from[i];
}

// Despiking (as chosen), denoising under the rule, then the figures the
// target asks for; the arguments of in, axis, n and out checked already.
int despike_denoise_report(const double *in, const double *axis, int64_t n, EdgeRule rule,
                           const DespikeChoice &choice, double *out, uint8_t *mask,
                           const ReportTarget &target) {
  if (choice.despiking() && !despike::SpectrumWork::sizable(n)) return RAMAN_DENOISE_ERROR_TOO_LONG;
  if (!despike::addressable(n, target.work_per_sample(), sizeof(double))) {
    return RAMAN_DENOISE_ERROR_TOO_LONG;
  }
  AnyLengthReportWork work;
  if (!work.allocate(n, choice, target.work_per_sample() * n)) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;

  // Despike in ascending order; denoise in the caller's, straight into out
  // (in is no longer read; axis is read in full before out is written).
  const AxisOrder order = axis_shape(axis, n).order;
  double *ascending = work.ascending.get();
  std::uint8_t *flags = work.flags.get();
  reorder(in, order, ascending);
  if (choice.despiking()) {
    work.despiker.alone(ascending, ascending, flags);
  } else {
    std::memset(flags, 0, static_cast<std::size_t>(n));
  }
  double *despiked = work.despiked.get();
  reorder(ascending, order, despiked);
  bool safeguard = false;
  const int status = denoise_any_length(despiked, axis, n, out, &safeguard, rule);
  if (status != RAMAN_DENOISE_OK) return status;

  if (target.report != nullptr || target.quality != nullptr) {
    double *result_ascending = despiked;
    reorder(out, order, result_ascending);
    const std::int64_t spikes = despike::count_runs(flags, n);
    if (target.report != nullptr) {
      fill_report(ascending, result_ascending, n, spikes, safeguard ? 1 : 0, work.report_work.get(),
                  target.report);
    } else {
      const double band = choice.despiking() ? work.despiker.band_used() : 0.0;
      assess_quality(ascending, result_ascending, n, {spikes, safeguard ? 1 : 0, band},
                     work.report_work.get(), target.quality);
    }
  }
  if (mask != nullptr) reorder(flags, order, mask);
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
