// The denoising pipeline: normalise, remove the baseline, shrink the wavelet
// details twice, blend the two results by peak weights, restore the scale.
#include <pthread.h>

#include "pipeline/stages.h"
#include "wavelet_smooth_jni/pipeline.h"

namespace {

// The stages keep large work arrays in static storage, so the pipeline runs
// one call at a time; callers on other threads wait here.  A plain pthread
// mutex (statically initialised, never failing on a valid lock) keeps the
// C++ run time's exception machinery out of the library.
pthread_mutex_t pipeline_lock = PTHREAD_MUTEX_INITIALIZER;

class PipelineGuard {
 public:
  PipelineGuard() { pthread_mutex_lock(&pipeline_lock); }
  ~PipelineGuard() { pthread_mutex_unlock(&pipeline_lock); }
  PipelineGuard(const PipelineGuard &) = delete;
  PipelineGuard &operator=(const PipelineGuard &) = delete;
};

// Shared by both wavelet stages (5 x 1501, column-major).
real_T coefficient_matrix[wsj::kCoefficients];

// out = sum * (b + (d * w + r * (1 - w))), in exactly this order.
void compose(real_T sum, const real_T b[], const real_T r[], const real_T w[], real_T out[]) {
  for (int32_T i = 0; i < wsj::kSamples; ++i) {
    real_T peak = out[i] * w[i];
    real_T background = 1.0 - w[i];
    background = r[i] * background;
    peak = peak + background;
    peak = b[i] + peak;
    out[i] = sum * peak;
  }
}

}  // namespace

extern "C" void raman_denoise(real_T in[1501], real_T out[1501]) {
  using namespace wsj;
  const PipelineGuard guard;

  // Unit area: the sum runs strictly left to right.
  real_T sum = in[0];
  for (int32_T i = 1; i < kSamples; ++i) sum += in[i];
  for (int32_T i = 0; i < kSamples; ++i) in[i] = in[i] / sum;

  // The caller's arrays double as work storage: `in` holds x, then s;
  // `out` holds the scaled abscissa, then d, then the result.
  real_T baseline[kSamples];
  estimate_baseline(in, out, baseline);
  for (int32_T i = 0; i < kSamples; ++i) in[i] = in[i] - baseline[i];

  threshold_details(in, coefficient_matrix, out);

  real_T heavy[kSamples];
  real_T weights[kSamples];
  fuse_peaks(out, coefficient_matrix, heavy, weights);

  compose(sum, baseline, heavy, weights, out);
}
