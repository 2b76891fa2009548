// One spectrum despiked, denoised and reported on, in a worker's memory.
#include "report/spectrum_reporter.h"

#include <cstring>

#include "despike/candidates.h"
#include "report/quality_report.h"
#include "wavelet_smooth_jni/status.h"

namespace wsj::report {

// Carries one spectrum at a time through despiking and denoising, with despiked_ and flags_
// handing the result of the first step to the second. A successful start must come first, then one
// of the two despiking calls, then denoise. The pipeline block borrowed in start goes back to the
// pool here, unless none was obtained.
SpectrumReporter::~SpectrumReporter() {
  if (pipeline_ != nullptr) pipeline_work_pool.give_back(pipeline_);
}

bool SpectrumReporter::start(const DespikeChoice &choice) {
  despiking_ = choice.despiking();
  // Allocated before the pool is asked, so a failure here leaves no block borrowed.
  if (despiking_ && !despiker_.allocate(kSpectrumLength, choice.narrowest_band)) return false;
  pipeline_ = pipeline_work_pool.take();
  return pipeline_ != nullptr;
}

void SpectrumReporter::despike_alone(const double x[kSpectrumLength]) {
  if (despiking_) {
    despiker_.alone(x, despiked_, flags_);
    return;
  }
  std::memcpy(despiked_, x, sizeof despiked_);
  // Clears the flags an earlier spectrum may have left, which denoise would otherwise count and
  // copy out.
  std::memset(flags_, 0, sizeof flags_);
}

void SpectrumReporter::despike_in_scene(const despike::Scene &scene, std::int64_t k,
                                        const double x[kSpectrumLength],
                                        const despike::SceneReferences &references) {
  despiker_.scene_member(scene, k, x, references, despiked_, flags_);
}

void SpectrumReporter::denoise(double out[kSpectrumLength], double *baseline_free,
                               raman_denoise_report *report, std::uint8_t *mask) {
  // raman_denoise works in its input: a copy of the despiked spectrum, in
  // baseline_free when the caller wants what the pipeline leaves there.
  double *input = baseline_free != nullptr ? baseline_free : pipeline_->spectrum;
  // The copy keeps despiked_ intact for the report below, which compares it with out, so removed
  // spikes do not count as a change made by denoising.
  std::memcpy(input, despiked_, sizeof despiked_);
  const PipelineTrace trace = wsj::denoise(input, out, *pipeline_);
  if (report != nullptr) {
    const std::int64_t spikes = despike::count_runs(flags_, kSpectrumLength);
    fill_report(despiked_, out, kSpectrumLength, spikes, trace.peak_weight_safeguard ? 1 : 0,
                         report_work_, report);
  }
  if (mask != nullptr) std::memcpy(mask, flags_, sizeof flags_);
}

}  // namespace wsj::report
