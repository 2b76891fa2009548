// Despiking, any-length denoising and the figures of many spectra of one
// length and axis on worker threads: each worker holds the memory of one
// spectrum (report/any_length_reporter.h) and runs one spectrum after
// another through the steps a lone raman_denoise_any_length_with_report (or
// _with_quality) call runs.
//
// Without scene despiking this is one run of jobs.  A scene is despiked in
// ascending axis order, as every any-length call despikes: its two rounds
// (despike/scene_rounds.h) read the spectra themselves for an ascending
// axis, or a copy of the batch with each spectrum reversed for a descending
// one; job k of the second run despikes spectrum k against its neighbours'
// first round, denoises it and assesses it.
#include <cstdint>
#include <new>

#include "anylength/spectrum_denoiser.h"
#include "despike/despike_choice.h"
#include "despike/scene_rounds.h"
#include "report/any_length_reporter.h"
#include "runtime/batch_options.h"
#include "runtime/parallel_jobs.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/report.h"

namespace wsj::report {
namespace {

using despike::DespikeChoice;
using despike::Scene;

// What a batch writes for each spectrum (the pointers the caller gave; of
// reports and qualities, the one the call makes or neither).
struct Outputs {
  double *out;
  raman_denoise_report *reports;
  raman_denoise_quality *qualities;
  std::uint8_t *masks;

  Figures figures() const {
    if (qualities != nullptr) return Figures::quality;
    return reports != nullptr ? Figures::report : Figures::none;
  }
};

// A scene's spectra in ascending axis order and their first despiking
// round (set for scenes only).
struct SceneInput {
  Scene scene;
  const double *ascending;
  const despike::SceneRounds *rounds;
};

// Spectrum k despiked (alone, or in its scene's second round), denoised
// and assessed.  Job k reads spectrum k of in (or of the ascending copy)
// and no other, all before it writes spectrum k of out: so out may be in.
class AnyLengthFigureJobs final : public Jobs {
 public:
  AnyLengthFigureJobs(const SpectrumPlan &plan, const double *positions, const double *in,
                      const DespikeChoice &choice, const SceneInput &scene, const Outputs &outputs)
      : plan_(plan), positions_(positions), in_(in), choice_(choice), scene_(scene), outputs_(outputs) {}

  void *start_worker() override {
    auto *reporter = new (std::nothrow) AnyLengthReporter;
    if (reporter != nullptr && !reporter->start(plan_, choice_, outputs_.figures())) {
      delete reporter;
      return nullptr;
    }
    return reporter;
  }

  void run(void *state, std::int64_t job) override {
    auto &reporter = *static_cast<AnyLengthReporter *>(state);
    const std::int64_t at = job * plan_.samples();
    if (choice_.scene()) {
      reporter.despike_in_scene(scene_.scene, job, scene_.ascending, scene_.rounds->second_round());
    } else {
      reporter.despike_alone(in_ + at);
    }
    const FigureTarget target{outputs_.reports == nullptr ? nullptr : outputs_.reports + job,
                              outputs_.qualities == nullptr ? nullptr : outputs_.qualities + job};
    reporter.denoise(positions_, outputs_.out + at, target,
                     outputs_.masks == nullptr ? nullptr : outputs_.masks + at);
  }

  void stop_worker(void *state) override { delete static_cast<AnyLengthReporter *>(state); }

 private:
  const SpectrumPlan &plan_;
  const double *positions_;
  const double *in_;
  DespikeChoice choice_;
  SceneInput scene_;
  Outputs outputs_;
};

// Every spectrum of the batch reversed (a descending axis' scene in
// ascending order).
void reverse_each(const double *in, std::int64_t count, std::int64_t n, double *out) {
  for (std::int64_t k = 0; k < count; ++k) {
    const double *from = in + k * n;
    double *to = out + k * n;
    for (std::int64_t i = 0; i < n; ++i) to[i] = from[n - 1 - i];
  }
}

// A scene: the first despiking rounds of every spectrum, then job k's
// second round, denoising and figures.
int run_scene(const SpectrumPlan &plan, const double *positions, const double *in, std::int64_t count,
              const DespikeChoice &choice, const raman_denoise_batch_options &options, const Outputs &outputs,
              std::int64_t *finished) {
  const std::int64_t n = plan.samples();
  const Scene scene{count, n, choice.map_width};
  despike::SceneRounds rounds;
  despike::Block<double> reversed;
  if (!rounds.allocate(scene)) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  const double *ascending = in;
  if (plan.shape.order.descending) {
    if (!reversed.allocate(count * n)) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
    reverse_each(in, count, n, reversed.get());
    ascending = reversed.get();
  }
  AnyLengthFigureJobs second(plan, positions, in, choice,
                             {scene, ascending, &rounds}, outputs);
  return rounds.run(ascending, choice.narrowest_band, options.threads, {options.progress, options.user}, second,
                    finished);
}

// The checks that need no memory, in the header's order: the length and the
// axis come before the count, so that an empty batch checks them too.
int check_arguments(const double *in, const double *axis, std::int64_t n, std::int64_t count,
                    const raman_denoise_batch_options &options, const Outputs &outputs, EdgeRule *rule,
                    DespikeChoice *choice) {
  if (in == nullptr || outputs.out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  int status = check_length_and_axis(axis, n);
  if (status != RAMAN_DENOISE_OK) return status;
  if (count < 0) return RAMAN_DENOISE_ERROR_BAD_COUNT;
  if (options.threads < 0) return RAMAN_DENOISE_ERROR_BAD_THREADS;
  status = despike::check_despike_choice(options.despike, options.narrowest_band, options.map_width, true, choice);
  if (status != RAMAN_DENOISE_OK) return status;
  if (!edge_rule_of(options.edges, rule)) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  if (!despike::addressable(count, n, sizeof(double))) return RAMAN_DENOISE_ERROR_TOO_LONG;
  return check_work_size(n, *choice, outputs.figures());
}

int run_batch(const double *in, const double *axis, std::int64_t n, std::int64_t count,
              const raman_denoise_batch_options *options, const Outputs &outputs, std::int64_t *finished) {
  const raman_denoise_batch_options chosen = batch_options_of_1_2(options);
  if (finished != nullptr) *finished = 0;
  EdgeRule rule = EdgeRule::kExact;
  DespikeChoice choice{};
  int status = check_arguments(in, axis, n, count, chosen, outputs, &rule, &choice);
  if (status != RAMAN_DENOISE_OK) return status;

  // Every read of the axis happens here, before any result is written.
  const SpectrumPlan plan = plan_spectrum(axis, n, rule);
  SharedPositions positions;
  status = positions.make(axis, plan);
  if (status != RAMAN_DENOISE_OK) return status;
  if (choice.scene() && count > 0) {
    return run_scene(plan, positions.values(), in, count, choice, chosen, outputs, finished);
  }
  AnyLengthFigureJobs jobs(plan, positions.values(), in, choice, {}, outputs);
  return run_jobs(jobs, count, chosen.threads, {chosen.progress, chosen.user}, finished);
}

}  // namespace
}  // namespace wsj::report

extern "C" int raman_denoise_any_length_batch_with_report(const double *in, const double *axis, int64_t n,
                                                          int64_t count,
                                                          const raman_denoise_batch_options *options,
                                                          double *out, raman_denoise_report *reports,
                                                          uint8_t *masks, int64_t *finished) {
  return wsj::report::run_batch(in, axis, n, count, options, {out, reports, nullptr, masks}, finished);
}

extern "C" int raman_denoise_any_length_batch_with_quality(const double *in, const double *axis, int64_t n,
                                                           int64_t count,
                                                           const raman_denoise_batch_options *options,
                                                           double *out, raman_denoise_quality *qualities,
                                                           uint8_t *masks, int64_t *finished) {
  return wsj::report::run_batch(in, axis, n, count, options, {out, nullptr, qualities, masks}, finished);
}
