// Denoising of many spectra on worker threads: each worker holds one
// pipeline workspace (and, when despiking, despiking work memory) and runs
// one spectrum after another through the steps of report/spectrum_reporter.h.
//
// Without scene despiking this is one run of jobs, job k despiking (alone,
// if asked), denoising and reporting on spectrum k.  With scene despiking,
// every spectrum's second round needs the first round of its neighbours, so
// there are two runs: the first rounds of all spectra into a scene-wide
// buffer, then job k's second round, denoising and report.
#include <cstdint>
#include <new>

#include "runtime/parallel_jobs.h"
#include "despike/despiker.h"
#include "despike/work_memory.h"
#include "report/spectrum_reporter.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/batch.h"
#include "wavelet_smooth_jni/report.h"

namespace {

using wsj::kSpectrumLength;
using wsj::despike::Block;
using wsj::despike::Despiker;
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

// The first despiking round of a scene: spectrum k against its raw
// neighbours, into the scene-wide round buffers.
class FirstRoundJobs final : public wsj::Jobs {
 public:
  FirstRoundJobs(const double *in, const Scene &scene, double narrowest_band, double *round,
                 uint8_t *flags)
      : in_(in), scene_(scene), band_(narrowest_band), round_(round), flags_(flags) {}

  void *start_worker() override {
    auto *despiker = new (std::nothrow) Despiker;
    if (despiker != nullptr && !despiker->allocate(kSpectrumLength, band_)) {
      delete despiker;
      return nullptr;
    }
    return despiker;
  }

  void run(void *state, int64_t job) override {
    const size_t at = offset_of(job);
    static_cast<Despiker *>(state)->scene_member(scene_, job, in_ + at, in_, nullptr, round_ + at,
                                                 flags_ + at);
  }

  void stop_worker(void *state) override { delete static_cast<Despiker *>(state); }

 private:
  const double *in_;
  Scene scene_;
  double band_;
  double *round_;
  uint8_t *flags_;
};

// Spectrum k despiked (alone, or in its scene's second round against the
// first-round buffers), denoised and reported on.  Everything of spectrum k
// is read before anything of it is written, and job k reads no other
// spectrum of in, so out (and baseline_free) may be in.
class SpectrumJobs final : public wsj::Jobs {
 public:
  SpectrumJobs(const double *in, const DespikeChoice &choice, const Scene &scene,
               const double *first_round, const uint8_t *first_flags, const Outputs &outputs)
      : in_(in), choice_(choice), scene_(scene), first_round_(first_round),
        first_flags_(first_flags), outputs_(outputs) {}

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
      reporter.despike_in_scene(scene_, job, in_ + at, first_round_, first_flags_);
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
  const double *first_round_;
  const uint8_t *first_flags_;
  Outputs outputs_;
};

// Progress over the two runs of a scene: the caller hears done + offset of
// 2 x count steps, and once it asked to stop, it is asked nothing more and
// the second run does not start.
class TwoRunProgress {
 public:
  TwoRunProgress(const raman_denoise_batch_options &options, int64_t count)
      : report_(options.progress), user_(options.user), total_(2 * count) {}

  wsj::JobProgress run(int64_t offset) {
    offset_ = offset;
    return {report_ == nullptr ? nullptr : &TwoRunProgress::relay, this};
  }
  bool stopped() const { return stopped_; }

 private:
  static int relay(int64_t done, int64_t, void *self) {
    auto &progress = *static_cast<TwoRunProgress *>(self);
    if (progress.stopped_) return 1;
    const int answer = progress.report_(progress.offset_ + done, progress.total_, progress.user_);
    if (answer != 0) progress.stopped_ = true;
    return answer;
  }

  raman_denoise_progress_fn report_;
  void *user_;
  int64_t total_;
  int64_t offset_ = 0;
  bool stopped_ = false;
};

int run_scene(const double *in, int64_t count, const DespikeChoice &choice,
              const raman_denoise_batch_options &options, const Outputs &outputs,
              int64_t *finished) {
  const Scene scene{count, kSpectrumLength, choice.map_width};
  const int64_t values = count * kSpectrumLength;
  Block<double> first_round(values);
  Block<uint8_t> first_flags(values);
  if (!first_round || !first_flags) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;

  TwoRunProgress progress(options, count);
  FirstRoundJobs first(in, scene, choice.narrowest_band, first_round.get(), first_flags.get());
  int status = wsj::run_jobs(first, count, options.threads, progress.run(0), nullptr);
  if (status != RAMAN_DENOISE_OK) return status;
  if (progress.stopped()) return RAMAN_DENOISE_ERROR_CANCELLED;
  SpectrumJobs second(in, choice, scene, first_round.get(), first_flags.get(), outputs);
  status = wsj::run_jobs(second, count, options.threads, progress.run(count), finished);
  if (status == RAMAN_DENOISE_OK && progress.stopped()) status = RAMAN_DENOISE_ERROR_CANCELLED;
  return status;
}

int check_arguments(const double *in, int64_t count, const double *out, const double *baseline_free,
                    const raman_denoise_batch_options &options, DespikeChoice *choice) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (count < 0) return RAMAN_DENOISE_ERROR_BAD_COUNT;
  if (options.threads < 0) return RAMAN_DENOISE_ERROR_BAD_THREADS;
  if (count > kMaxSpectra) return RAMAN_DENOISE_ERROR_TOO_LONG;
  if (out == baseline_free) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  // Every spectrum is raman_denoise's own: no other edge rule applies.
  if (options.edges != RAMAN_DENOISE_EDGES_EXACT) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  return wsj::report::check_despike_choice(options.despike, options.narrowest_band, options.map_width,
                                           true, choice);
}

}  // namespace

extern "C" int raman_denoise_batch_with_report(const double *in, int64_t count, double *out,
                                               double *baseline_free,
                                               const raman_denoise_batch_options *options,
                                               raman_denoise_report *reports, uint8_t *masks,
                                               int64_t *finished) {
  const raman_denoise_batch_options defaults{};
  const raman_denoise_batch_options &chosen = options != nullptr ? *options : defaults;
  if (finished != nullptr) *finished = 0;
  DespikeChoice choice;
  const int status = check_arguments(in, count, out, baseline_free, chosen, &choice);
  if (status != RAMAN_DENOISE_OK) return status;
  const Outputs outputs{out, baseline_free, reports, masks};
  if (choice.scene() && count > 0) return run_scene(in, count, choice, chosen, outputs, finished);
  SpectrumJobs jobs(in, choice, Scene{count, kSpectrumLength, 0}, nullptr, nullptr, outputs);
  return wsj::run_jobs(jobs, count, chosen.threads, {chosen.progress, chosen.user}, finished);
}

extern "C" int raman_denoise_batch(const double *in, int64_t count, double *out, double *baseline_free,
                                   const raman_denoise_batch_options *options, int64_t *finished) {
  return raman_denoise_batch_with_report(in, count, out, baseline_free, options, nullptr, nullptr,
                                         finished);
}
