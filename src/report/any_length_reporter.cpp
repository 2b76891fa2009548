// One spectrum of any length despiked, denoised and assessed, in a worker's
// memory.
#include "report/any_length_reporter.h"

#include <cstring>

#include "despike/candidates.h"
#include "report/quality.h"
#include "report/quality_report.h"

namespace wsj::report {
namespace {

// Doubles of work memory per sample the figures need.
std::int64_t figure_work_per_sample(Figures figures) {
  // For 1000 samples the quality figures take 7000 doubles and the report 1000.
  switch (figures) {
    case Figures::quality: return kQualityWorkPerSample;
    case Figures::report: return 1;
    case Figures::none: break;
  }
  return 0;
}

// to[order.at(i)] = from[i] for every i (and back: the order is its own
// inverse).
template <typename T>
void reorder(const T from[], const AxisOrder &order, T to[]) {
  for (std::int64_t i = 0; i < order.n; ++i) to[order.at(i)] = from[i];
}

}  // namespace

int check_work_size(std::int64_t n, const despike::DespikeChoice &choice, Figures figures) {
  // The despiker's memory counts only when it will be used: with despiking off, start allocates
  // none, so a length too long to despike can still pass.
  if (choice.despiking() && !despike::SpectrumWork::sizable(n)) return RAMAN_DENOISE_ERROR_TOO_LONG;
  if (!despike::addressable(n, figure_work_per_sample(figures), sizeof(double))) {
    return RAMAN_DENOISE_ERROR_TOO_LONG;
  }
  return RAMAN_DENOISE_OK;
}

AnyLengthReporter::~AnyLengthReporter() {
  if (started_) give_back_spectrum_work(&spectrum_);
}

// The blocks are allocated first and the pipeline workspace is taken last, so on a first start a
// failed allocation leaves started_ false and the destructor gives nothing back. Only the address
// of plan is kept, so plan must outlive the calls that follow.
bool AnyLengthReporter::start(const SpectrumPlan &plan, const despike::DespikeChoice &choice, Figures figures) {
  plan_ = &plan;
  choice_ = choice;
  figures_ = figures;
  const std::int64_t n = plan.samples();
  if (choice.despiking() && !despiker_.allocate(n, choice.narrowest_band)) return false;
  if (!ascending_.allocate(n) || !despiked_.allocate(n) || !flags_.allocate(n) ||
      !figure_work_.allocate(figure_work_per_sample(figures) * n)) {
    return false;
  }
  started_ = take_spectrum_work(plan, &spectrum_);
  return started_;
}

void AnyLengthReporter::despike_alone(const double x[]) {
  const AxisOrder &order = plan_->shape.order;
  reorder(x, order, ascending_.get());
  if (choice_.despiking()) {
    // Despiked in place, so the figures in denoise compare the result with the despiked samples,
    // not with x.
    despiker_.alone(ascending_.get(), ascending_.get(), flags_.get());
  } else {
    // Cleared for each spectrum, because denoise counts runs in these flags and copies them to
    // mask even with despiking off.
    std::memset(flags_.get(), 0, static_cast<std::size_t>(order.n));
  }
}

void AnyLengthReporter::despike_in_scene(const despike::Scene &scene, std::int64_t k, const double *ascending_scene,
                                         const despike::SceneReferences &first_round) {
  despiker_.scene_member(scene, k, ascending_scene + k * scene.n, first_round, ascending_.get(), flags_.get());
}

// Needs ascending_ and flags_ filled for this spectrum by despike_alone or despike_in_scene.
void AnyLengthReporter::denoise(const double *positions, double *out, const FigureTarget &target,
                                std::uint8_t *mask) {
  const AxisOrder &order = plan_->shape.order;
  const std::int64_t n = order.n;
  double *despiked = despiked_.get();
  reorder(ascending_.get(), order, despiked);
  const bool safeguard = denoise_spectrum(*plan_, positions, despiked, out, spectrum_);

  if (figures_ != Figures::none) {
    // The denoiser has returned, so its input block is free to hold the result in ascending order;
    // ascending_ must stay intact as the figures' input.
    double *result_ascending = despiked;
    reorder(out, order, result_ascending);
    const std::int64_t spikes = despike::count_runs(flags_.get(), n);
    if (figures_ == Figures::report) {
      fill_report(ascending_.get(), result_ascending, n, spikes, safeguard ? 1 : 0, figure_work_.get(),
                  target.report);
    } else {
      // Without despiking, start never allocated despiker_, so its band is not asked for and 0 is
      // reported.
      const double band = choice_.despiking() ? despiker_.band_used() : 0.0;
      assess_quality(ascending_.get(), result_ascending, n, {spikes, safeguard ? 1 : 0, band}, figure_work_.get(),
                     target.quality);
    }
  }
  if (mask != nullptr) reorder(flags_.get(), order, mask);
}

}  // namespace wsj::report
