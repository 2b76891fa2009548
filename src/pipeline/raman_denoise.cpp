// The denoising pipeline: normalise, remove the baseline, shrink the wavelet
// details twice, blend the two results by peak weights, restore the scale.
#include "pipeline/stages.h"
#include "wavelet_smooth_jni/pipeline.h"

namespace wsj {
namespace {

// out = sum * (b + (d * w + r * (1 - w))), in exactly this order.
void compose(real_T sum, const real_T b[], const real_T r[], const real_T w[], real_T out[]) {
  for (int32_T i = 0; i < kSpectrumLength; ++i) {
    real_T peak = out[i] * w[i];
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
  for (int32_T i = 0; i < kSpectrumLength; ++i) in[i] = in[i] / sum;

  // The caller's arrays double as work storage: `in` holds x, then s;
  // `out` holds the scaled abscissa, then d, then the result.
  estimate_baseline(in, out, work.baseline, work.stage.baseline);
  for (int32_T i = 0; i < kSpectrumLength; ++i) in[i] = in[i] - work.baseline[i];

  threshold_details(in, out, work.stage.detail);
  const bool safeguard = fuse_peaks(out, work.heavy, work.weights, work.stage.fusion);
  compose(sum, work.baseline, work.heavy, work.weights, out);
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
