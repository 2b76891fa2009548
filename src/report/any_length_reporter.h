// Despiking, any-length denoising and the figures of one spectrum of n
// samples, in the work memory of one worker: the lone calls
// (raman_denoise_any_length_with_report, _with_quality) run it once, the
// any-length batches with figures once per spectrum, so every spectrum gets
// the same bits whichever of them runs it.
//
// Despiking and the figures take the samples in ascending axis order, as
// the any-length denoiser does, so that a descending axis gives exactly the
// mirror image of the ascending result; the result and the mask go back in
// the caller's order.
#pragma once

#include <cstdint>

#include "anylength/spectrum_denoiser.h"
#include "despike/despike_choice.h"
#include "despike/despiker.h"
#include "despike/work_memory.h"
#include "wavelet_smooth_jni/report.h"

namespace wsj::report {

// The figures a call makes: none, the 1.1 report or the 1.2 quality.
enum class Figures { none, report, quality };

// Where the figures of one spectrum go (the one Figures names; the other
// null).
struct FigureTarget {
  raman_denoise_report *report;
  raman_denoise_quality *quality;
};

// RAMAN_DENOISE_ERROR_TOO_LONG when the work memory of one spectrum of n
// samples (despiking as chosen, the figures asked for) cannot be sized;
// RAMAN_DENOISE_OK otherwise.
int check_work_size(std::int64_t n, const despike::DespikeChoice &choice, Figures figures);

// One worker's memory.  Not copyable; the pipeline workspace goes back to
// its pool with the reporter.
class AnyLengthReporter {
 public:
  AnyLengthReporter() = default;
  AnyLengthReporter(const AnyLengthReporter &) = delete;
  AnyLengthReporter &operator=(const AnyLengthReporter &) = delete;
  ~AnyLengthReporter();

  // Takes the work memory for spectra under `plan` (kept by reference),
  // despiking as chosen, the figures asked for; false when it cannot be had.
  bool start(const SpectrumPlan &plan, const despike::DespikeChoice &choice, Figures figures);

  // The work's own positions array (n values): a lone call fills it with
  // the plan's ascending positions.
  double *own_positions() { return spectrum_.arrays.positions; }

  // Spectrum x (the caller's order) despiked on its own as the choice says
  // (OFF: taken as it is).  x is read in full first.
  void despike_alone(const double x[]);
  // Spectrum k of a scene whose raw spectra, each in ascending axis order,
  // are ascending_scene (spectrum j at ascending_scene + j n), against its
  // neighbours' first round (Despiker::scene_member).
  void despike_in_scene(const despike::Scene &scene, std::int64_t k, const double *ascending_scene,
                        const despike::SceneReferences &first_round);

  // Denoises the despiked spectrum into out (n values, the caller's order;
  // positions as denoise_spectrum takes them) and writes its figures to
  // `target` and its flags to mask (the caller's order) when not null.
  void denoise(const double *positions, double *out, const FigureTarget &target, std::uint8_t *mask);

 private:
  const SpectrumPlan *plan_ = nullptr;
  despike::DespikeChoice choice_{};
  Figures figures_ = Figures::none;
  bool started_ = false;
  SpectrumWork spectrum_{};
  despike::Despiker despiker_;
  despike::Block<double> ascending_;  // the samples in ascending order, despiked there
  despike::Block<double> despiked_;   // the same in the caller's order, then the result ascending
  despike::Block<std::uint8_t> flags_;  // ascending
  despike::Block<double> figure_work_;
};

}  // namespace wsj::report
