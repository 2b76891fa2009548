// The despiking entry points: argument checks, work memory, and the jobs
// that despike the spectra of a batch, alone or as the two rounds over a
// scene (despike/scene_rounds.h).  All memory of a worker is taken before
// its first job and detection itself cannot fail, so a call that fails
// before its first job writes nothing.
#include <cstring>
#include <new>

#include "despike/candidates.h"
#include "despike/despike_choice.h"
#include "despike/despiker.h"
#include "despike/scene_rounds.h"
#include "runtime/parallel_jobs.h"
#include "wavelet_smooth_jni/batch.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/status.h"

namespace wsj::despike {
namespace {

// What a despiking batch writes: the caller's pointers (mask and spikes
// may be null).
struct Outputs {
  double *out;
  std::uint8_t *mask;
  std::int64_t *spikes;
};

// One worker's despiker, and the flags of one spectrum when the caller
// wants no mask.
struct Worker {
  Despiker despiker;
  Block<std::uint8_t> flags;
};

// Job k despikes spectrum k: alone, or (rounds given) its scene's second
// round against the first-round results.  It reads spectrum k of `in` and
// the first-round buffers only, and writes spectrum k of the outputs after
// reading it, so out may be in.
class DespikeJobs final : public Jobs {
 public:
  DespikeJobs(const double *in, const Scene &scene, double band, const SceneRounds *rounds,
              const Outputs &outputs)
      : in_(in), scene_(scene), band_(band), rounds_(rounds), outputs_(outputs) {}

  void *start_worker() override {
    auto *worker = new (std::nothrow) Worker;
    if (worker == nullptr) return nullptr;
    const bool flags_ready = outputs_.mask != nullptr || worker->flags.allocate(scene_.n);
    if (!flags_ready || !worker->despiker.allocate(scene_.n, band_)) {
      delete worker;
      return nullptr;
    }
    return worker;
  }

  void run(void *state, std::int64_t job) override {
    auto &worker = *static_cast<Worker *>(state);
    const std::int64_t at = job * scene_.n;
    std::uint8_t *flags = outputs_.mask != nullptr ? outputs_.mask + at : worker.flags.get();
    if (rounds_ != nullptr) {
      worker.despiker.scene_member(scene_, job, in_ + at, rounds_->second_round(), outputs_.out + at, flags);
    } else {
      worker.despiker.alone(in_ + at, outputs_.out + at, flags);
    }
    if (outputs_.spikes != nullptr) outputs_.spikes[job] = count_runs(flags, scene_.n);
  }

  void stop_worker(void *state) override { delete static_cast<Worker *>(state); }

 private:
  const double *in_;
  Scene scene_;
  double band_;
  const SceneRounds *rounds_;
  Outputs outputs_;
};

// Despikes the count spectra of `scene` (arguments checked, count >= 1) as
// the choice says, on `threads` workers.  Round 1 judges every spectrum of
// a scene against its raw neighbours; round 2 judges it again against the
// neighbours' round-1 results, where their own spikes are already replaced,
// and lets a neighbour abstain wherever round 1 flagged it.
int despike_spectra(const double *in, const Scene &scene, const DespikeChoice &choice, std::int32_t threads,
                    const JobProgress &progress, const Outputs &outputs, std::int64_t *finished) {
  if (!choice.scene()) {
    DespikeJobs jobs(in, scene, choice.narrowest_band, nullptr, outputs);
    return run_jobs(jobs, scene.count, threads, progress, finished);
  }
  SceneRounds rounds;
  if (!rounds.allocate(scene)) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  DespikeJobs second(in, scene, choice.narrowest_band, &rounds, outputs);
  return rounds.run(in, choice.narrowest_band, threads, progress, second, finished);
}

// Whether the arrays of a batch of count spectra of n samples can be
// addressed: 16 bytes per value leaves room for a scene's first round too.
bool batch_sizable(std::int64_t count, std::int64_t n) {
  return SpectrumWork::sizable(n) && addressable(count, n, 2 * static_cast<std::int64_t>(sizeof(double)));
}

}  // namespace
}  // namespace wsj::despike

using namespace wsj::despike;

extern "C" int raman_denoise_despike(const double *in, int64_t n, double narrowest_band,
                                     double *out, uint8_t *mask, int64_t *spikes) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (n < RAMAN_DENOISE_DESPIKE_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  const double band = narrowest_band_or_invalid(narrowest_band);
  if (band < 0.0) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  if (!SpectrumWork::sizable(n)) return RAMAN_DENOISE_ERROR_TOO_LONG;

  Despiker despiker;
  Block<std::uint8_t> flags(n);
  if (!despiker.allocate(n, band) || !flags) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  despiker.alone(in, out, flags.get());
  if (mask != nullptr) std::memcpy(mask, flags.get(), static_cast<std::size_t>(n));
  if (spikes != nullptr) *spikes = count_runs(flags.get(), n);
  return RAMAN_DENOISE_OK;
}

// The scene on the calling thread alone, without progress: nothing can stop
// it half-way, so it fails (out of memory) before writing anything or not
// at all.
extern "C" int raman_denoise_despike_scene(const double *in, int64_t count, int64_t n,
                                           int64_t map_width, double narrowest_band, double *out,
                                           uint8_t *mask, int64_t *spikes) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (count < 0) return RAMAN_DENOISE_ERROR_BAD_COUNT;
  if (map_width < 0) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  if (n < RAMAN_DENOISE_DESPIKE_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  const int mode = map_width == 0 ? RAMAN_DENOISE_DESPIKE_SEQUENCE : RAMAN_DENOISE_DESPIKE_MAP;
  DespikeChoice choice;
  if (check_despike_choice(mode, narrowest_band, map_width, true, &choice) != RAMAN_DENOISE_OK) {
    return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  }
  if (!batch_sizable(count, n)) return RAMAN_DENOISE_ERROR_TOO_LONG;
  if (count == 0) return RAMAN_DENOISE_OK;
  return despike_spectra(in, Scene{count, n, choice.map_width}, choice, 1, {nullptr, nullptr},
                         {out, mask, spikes}, nullptr);
}

extern "C" int raman_denoise_despike_batch(const double *in, int64_t n, int64_t count,
                                           const raman_denoise_batch_options *options, double *out,
                                           uint8_t *mask, int64_t *spikes, int64_t *finished) {
  if (finished != nullptr) *finished = 0;
  if (in == nullptr || out == nullptr || options == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (count < 0) return RAMAN_DENOISE_ERROR_BAD_COUNT;
  if (options->threads < 0) return RAMAN_DENOISE_ERROR_BAD_THREADS;
  DespikeChoice choice;
  if (check_despike_choice(options->despike, options->narrowest_band, options->map_width, true, &choice) !=
          RAMAN_DENOISE_OK ||
      !choice.despiking()) {
    return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  }
  if (n < RAMAN_DENOISE_DESPIKE_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  if (!batch_sizable(count, n)) return RAMAN_DENOISE_ERROR_TOO_LONG;
  if (count == 0) return RAMAN_DENOISE_OK;
  return despike_spectra(in, Scene{count, n, choice.map_width}, choice, options->threads,
                         {options->progress, options->user}, {out, mask, spikes}, finished);
}

extern "C" int raman_denoise_despike_narrowest_band(const double *in, int64_t count, int64_t n,
                                                    double *band, double *narrowest_width,
                                                    int64_t *narrowest_at) {
  if (in == nullptr || band == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (count < 1) return RAMAN_DENOISE_ERROR_BAD_COUNT;
  if (n < RAMAN_DENOISE_DESPIKE_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  if (!SpectrumWork::sizable(n) || !addressable(count, n, static_cast<std::int64_t>(sizeof(double)))) {
    return RAMAN_DENOISE_ERROR_TOO_LONG;
  }
  Despiker despiker;
  if (!despiker.allocate(n, 0.0)) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  for (std::int64_t k = 0; k < count; ++k) {
    const NarrowestBand narrowest = despiker.narrowest_clear_band_of(in + k * n, 1).counted();
    band[k] = band_to_keep(narrowest);
    if (narrowest_width != nullptr) narrowest_width[k] = narrowest.at < 0 ? 0.0 : narrowest.width;
    if (narrowest_at != nullptr) narrowest_at[k] = narrowest.at;
  }
  return RAMAN_DENOISE_OK;
}
