// Despiking, any-length denoising and the report of one spectrum of n
// samples.  Despiking and the report take the samples in ascending axis
// order, as the any-length denoiser does, so that a descending axis gives
// exactly the mirror image of the ascending result.
#include <cstring>

#include "anylength/any_length_traced.h"
#include "anylength/axis.h"
#include "despike/candidates.h"
#include "despike/despiker.h"
#include "report/quality_report.h"
#include "report/spectrum_reporter.h"
#include "wavelet_smooth_jni/report.h"

namespace wsj::report {
namespace {

// The call's heap memory, taken before anything is written.
struct AnyLengthReportWork {
  despike::Block<double> ascending;  // the samples in ascending axis order, despiked there
  despike::Block<double> despiked;   // the same in the caller's order, then the result ascending
  despike::Block<double> report_work;
  despike::Block<std::uint8_t> flags;  // ascending
  despike::Despiker despiker;

  bool allocate(std::int64_t n, const DespikeChoice &choice) {
    if (choice.despiking() && !despiker.allocate(n, choice.narrowest_band)) return false;
    return ascending.allocate(n) && despiked.allocate(n) && report_work.allocate(n) &&
           flags.allocate(n);
  }
};

// to[order.at(i)] = from[i] for every i (and back: the order is its own
// inverse).
template <typename T>
void reorder(const T from[], const AxisOrder &order, T to[]) {
  for (std::int64_t i = 0; i < order.n; ++i) to[order.at(i)] = from[i];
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
  if (choice.despiking() && !wsj::despike::SpectrumWork::sizable(n)) return RAMAN_DENOISE_ERROR_TOO_LONG;
  AnyLengthReportWork work;
  if (!work.allocate(n, choice)) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;

  // Despike in ascending order; denoise in the caller's, straight into out
  // (in is no longer read; axis is read in full before out is written).
  const wsj::AxisOrder order = wsj::axis_shape(axis, n).order;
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
  status = wsj::denoise_any_length(despiked, axis, n, out, &safeguard);
  if (status != RAMAN_DENOISE_OK) return status;

  if (report != nullptr) {
    double *result_ascending = despiked;
    reorder(out, order, result_ascending);
    const std::int64_t spikes = wsj::despike::count_runs(flags, n);
    fill_report(ascending, result_ascending, n, spikes, safeguard ? 1 : 0,
                              work.report_work.get(), report);
  }
  if (mask != nullptr) reorder(flags, order, mask);
  return RAMAN_DENOISE_OK;
}
