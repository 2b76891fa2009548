// Despiking, denoising and the quality report of one 1501-sample spectrum,
// in the work memory of one worker: raman_denoise_with_report runs it once,
// the batches once per spectrum, so every spectrum gets the same bits
// whichever of them runs it.
#pragma once

#include <cstdint>

#include "despike/despike_choice.h"
#include "despike/despiker.h"
#include "pipeline/stages.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/report.h"

namespace wsj::report {

using despike::check_despike_choice;
using despike::DespikeChoice;

// One worker's memory.  Not copyable; the pipeline workspace goes back to
// its pool with the reporter.
class SpectrumReporter {
 public:
  SpectrumReporter() = default;
  SpectrumReporter(const SpectrumReporter &) = delete;
  SpectrumReporter &operator=(const SpectrumReporter &) = delete;
  ~SpectrumReporter();

  // Takes a pipeline workspace and, when despiking, the despiking work
  // memory; false when either cannot be had.
  bool start(const DespikeChoice &choice);

  // Spectrum x despiked on its own as the choice says (OFF: copied as it
  // is) into despiked(), its flags into flags().  x is read in full first.
  void despike_alone(const double x[kSpectrumLength]);
  // Spectrum k of a scene of 1501-sample spectra despiked against its
  // neighbours (Despiker::scene_member) into despiked() and flags().
  void despike_in_scene(const despike::Scene &scene, std::int64_t k, const double x[kSpectrumLength],
                        const despike::SceneReferences &references);

  // Denoises despiked() into out and reports on it.  baseline_free: NULL or
  // receives the intermediate raman_denoise leaves in its input; report and
  // mask: NULL or receive the report and a copy of flags().
  void denoise(double out[kSpectrumLength], double *baseline_free, raman_denoise_report *report,
               std::uint8_t *mask);

 private:
  bool despiking_ = false;
  PipelineWork *pipeline_ = nullptr;
  despike::Despiker despiker_;
  double despiked_[kSpectrumLength];
  std::uint8_t flags_[kSpectrumLength];
  double report_work_[kSpectrumLength];
};

}  // namespace wsj::report
