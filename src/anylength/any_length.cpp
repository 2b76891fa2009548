// Denoising of n samples on the caller's axis: one spectrum through the
// steps of spectrum_denoiser.h, in work memory of its own.
#include "wavelet_smooth_jni/any_length.h"

#include "anylength/axis.h"
#include "anylength/spectrum_denoiser.h"

extern "C" int raman_denoise_any_length(const double *in, const double *axis, int64_t n,
                                        double *out) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  const int status = wsj::check_length_and_axis(axis, n);
  if (status != RAMAN_DENOISE_OK) return status;

  const wsj::SpectrumPlan plan = wsj::plan_spectrum(axis, n);
  wsj::SpectrumWork work;
  if (!wsj::take_spectrum_work(plan, &work)) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  double *positions = work.arrays.positions;
  if (plan.resample && !wsj::ascending_positions(axis, plan.shape, positions)) {
    wsj::give_back_spectrum_work(&work);
    return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  }
  wsj::denoise_spectrum(plan, positions, in, out, work);
  wsj::give_back_spectrum_work(&work);
  return RAMAN_DENOISE_OK;
}
