// Denoising of many spectra on worker threads: each worker holds one
// pipeline workspace (and, when despiking, despiking work memory) and runs
// one spectrum after another through the steps of report/spectrum_reporter.h.
//
// Without scene despiking this is one run of jobs, job k despiking (alone,
// if asked), denoising and reporting on spectrum k.  With scene despiking,
// every spectrum's second round needs the first round of its neighbours, so
// there are two runs (despike/scene_rounds.h): the first rounds of all
// spectra into a scene-wide buffer, then job k's second round, denoising and
// report.
#include <cstdint>
#include <new>

#include "runtime/batch_options.h"
#include "runtime/parallel_jobs.h"
#include "despike/despiker.h"
#include "despike/scene_rounds.h"
#include "report/spectrum_reporter.h"
#include "wavelet_smooth_jni/batch.h"
#include "wavelet_smooth_jni/report.h"

namespace {

using wsj::kSpectrumLength;
using wsj::despike::SceneRounds;
using wsj::despike::Scene;
using wsj::report::DespikeChoice;
using wsj::report::SpectrumReporter;

// Most spectra whose count x 1501 doubles can be addressed.
constexpr int64_t kMaxSpectra = PTRDIFF_MAX / (static_cast<int64_t>(sizeof(double)) * kSpectrumLength);

size_t offset_of(int64_t k) { return static_cast<size_t>(k) * kSpectrumLength; }

// What a batch writes for each spectrum (the pointers the caller gave).
struct Outputs {
  double *out;
  double *baseline_free;
  raman_denoise_report *reports;
  uint8_t *masks;
};

// Spectrum k despiked (alone, or in its scene's second round against the
// first-round buffers), denoised and reported on.  Everything of spectrum k
// is read before anything of it is written, and job k reads no other
// spectrum of in, so out (and baseline_free) may be in.
class SpectrumJobs final : public wsj::Jobs {
 public:
  SpectrumJobs(const double *in, const DespikeChoice &choice, const Scene &scene, const SceneRounds *rounds,
               const Outputs &outputs)
      : in_(in), choice_(choice), scene_(scene), rounds_(rounds), outputs_(outputs) {}

  void *start_worker() override {
    auto *reporter = new (std::nothrow) SpectrumReporter;
    if (reporter != nullptr && !reporter->start(choice_)) {
      delete reporter;
      return nullptr;
    }
    return reporter;
  }

  void run(void *state, int64_t job) override {
    auto &reporter = *static_cast<SpectrumReporter *>(state);
    const size_t at = offset_of(job);
    if (choice_.scene()) {
      reporter.despike_in_scene(scene_, job, in_ + at, rounds_->second_round());
    } else {
      reporter.despike_alone(in_ + at);
    }
    reporter.denoise(outputs_.out + at, outputs_.baseline_free == nullptr ? nullptr : outputs_.baseline_free + at,
                     outputs_.reports == nullptr ? nullptr : outputs_.reports + job,
                     outputs_.masks == nullptr ? nullptr : outputs_.masks + at);
  }

  void stop_worker(void *state) override { delete static_cast<SpectrumReporter *>(state); }

 private:
  const double *in_;
  DespikeChoice choice_;
  Scene scene_;
  const SceneRounds *rounds_;
  Outputs outputs_;
};

// A scene: the first despiking rounds of every spectrum, then job k's
// second round, denoising and report (despike/scene_rounds.h).
int run_scene(const double *in, int64_t count, const DespikeChoice &choice,
              const raman_denoise_batch_options &options, const Outputs &outputs,
              int64_t *finished) {
  const Scene scene{count, kSpectrumLength, choice.map_width};
  SceneRounds rounds;
  if (!rounds.allocate(scene)) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  SpectrumJobs second(in, choice, scene, &rounds, outputs);
  return rounds.run(in, choice.narrowest_band, options.threads, {options.progress, options.user}, second,
                    finished);
}

int check_arguments(const double *in, int64_t count, const double *out, const double *baseline_free,
                    const raman_denoise_batch_options &options, DespikeChoice *choice) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (count < 0) return RAMAN_DENOISE_ERROR_BAD_COUNT;
  if (options.threads < 0) return RAMAN_DENOISE_ERROR_BAD_THREADS;
  if (count > kMaxSpectra) return RAMAN_DENOISE_ERROR_TOO_LONG;
  if (out == baseline_free) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  return wsj::report::check_despike_choice(options.despike, options.narrowest_band, options.map_width,
                                           true, choice);
}

}  // namespace

extern "C" int raman_denoise_batch_with_report(const double *in, int64_t count, double *out,
                                               double *baseline_free,
                                               const raman_denoise_batch_options *options,
                                               raman_denoise_report *reports, uint8_t *masks,
                                               int64_t *finished) {
  // A 1.1 call: the fields of 1.1's struct only (runtime/batch_options.h).
  const raman_denoise_batch_options chosen = wsj::batch_options_of_1_1(options);
  if (finished != nullptr) *finished = 0;
  DespikeChoice choice;
  const int status = check_arguments(in, count, out, baseline_free, chosen, &choice);
  if (status != RAMAN_DENOISE_OK) return status;
  const Outputs outputs{out, baseline_free, reports, masks};
  if (choice.scene() && count > 0) return run_scene(in, count, choice, chosen, outputs, finished);
  SpectrumJobs jobs(in, choice, Scene{count, kSpectrumLength, 0}, nullptr, outputs);
  return wsj::run_jobs(jobs, count, chosen.threads, {chosen.progress, chosen.user}, finished);
}

extern "C" int raman_denoise_batch(const double *in, int64_t count, double *out, double *baseline_free,
                                   const raman_denoise_batch_options *options, int64_t *finished) {
  return raman_denoise_batch_with_report(in, count, out, baseline_free, options, nullptr, nullptr,
                                         finished);
}
