// The denoising pipeline: normalise, remove the baseline, shrink the wavelet
// details twice, blend the two results by peak weights, restore the scale.
#include "pipeline/stages.h"
#include "wavelet_smooth_jni/pipeline.h"

namespace wsj {
namespace {

// out = sum * (b + (d * w + r * (1 - w))), in exactly this order.
void compose(real_T sum, const real_T b[], const real_T d[], const real_T r[], const real_T w[], real_T out[]) {
  for (int32_T i = 0; i < kSpectrumLength; ++i) {
    real_T peak = d[i] * w[i];
    real_T background = 1.0 - w[i];
    background = r[i] * background;
    peak = peak + background;
    peak = b[i] + peak;
    out[i] = sum * peak;
  }
}

}  // namespace

PipelineTrace denoise(real_T in[kSpectrumLength], real_T out[kSpectrumLength], PipelineWork &work) {
  // Unit area: the sum runs strictly left to right.
  real_T sum = in[0];
  for (int32_T i = 1; i < kSpectrumLength; ++i) sum += in[i];
  // The stages run in the workspace (its arrays start on cache lines, as the
  // transforms like them): `signal` holds x, then s, which the caller's `in`
  // receives at the end; `smooth` holds the scaled abscissa, then d.
  real_T *x = work.signal;
  for (int32_T i = 0; i < kSpectrumLength; ++i) x[i] = in[i] / sum;

  estimate_baseline(x, work.smooth, work.baseline, work.stage.baseline);
  for (int32_T i = 0; i < kSpectrumLength; ++i) x[i] = x[i] - work.baseline[i];

  threshold_details(x, work.smooth, work.stage.detail);
  const bool safeguard = fuse_peaks(work.smooth, work.heavy, work.weights, work.stage.fusion);
  compose(sum, work.baseline, work.smooth, work.heavy, work.weights, out);
  for (int32_T i = 0; i < kSpectrumLength; ++i) in[i] = x[i];
  return {safeguard};
}

// Each call works in a workspace of its own, taken from the pool and given
// back: concurrent calls share only read-only data (tables, chirps, filter
// spectra), and no lock orders them.
PipelineTrace denoise_traced(real_T in[kSpectrumLength], real_T out[kSpectrumLength]) {
  const Borrowed<PipelineWork> work(pipeline_work_pool);
  return denoise(in, out, *work);
}

}  // namespace wsj

extern "C" void raman_denoise(real_T in[wsj::kSpectrumLength], real_T out[wsj::kSpectrumLength]) {
  wsj::denoise_traced(in, out);
}
