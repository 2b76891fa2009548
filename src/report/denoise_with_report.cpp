// Despiking, denoising and the report of one 1501-sample spectrum.
#include <new>

#include "report/spectrum_reporter.h"
#include "wavelet_smooth_jni/report.h"

extern "C" int raman_denoise_with_report(const double *in, int despike, double narrowest_band,
                                         double *out, uint8_t *mask, raman_denoise_report *report) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  wsj::report::DespikeChoice choice;
  const int status = wsj::report::check_despike_choice(despike, narrowest_band, 0, false, &choice);
  if (status != RAMAN_DENOISE_OK) return status;
  // On the heap: the reporter holds three spectra, more than a small thread
  // stack should carry.
  auto *reporter = new (std::nothrow) wsj::report::SpectrumReporter;
  if (reporter == nullptr || !reporter->start(choice)) {
    delete reporter;
    return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  }
  reporter->despike_alone(in);
  reporter->denoise(out, nullptr, report, mask);
  delete reporter;
  return RAMAN_DENOISE_OK;
}
