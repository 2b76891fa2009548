// A scene's two despiking rounds as two runs of jobs.
#include "despike/scene_rounds.h"

#include <algorithm>
#include <new>

#include "despike/robust_scale.h"

#include "wavelet_smooth_jni/status.h"

namespace wsj::despike {
namespace {

// The first round: spectrum k against its raw neighbours, into the
// scene-wide buffers.
class FirstRoundJobs final : public Jobs {
 public:
  FirstRoundJobs(const double *in, const Scene &scene, double band, double *round, std::uint8_t *flags,
                 double *noise)
      : in_(in), scene_(scene), band_(band), round_(round), flags_(flags), noise_(noise) {}

  void *start_worker() override {
    auto *despiker = new (std::nothrow) Despiker;
    if (despiker != nullptr && !despiker->allocate(scene_.n, band_)) {
      delete despiker;
      return nullptr;
    }
    return despiker;
  }

  void run(void *state, std::int64_t job) override {
    const std::int64_t at = job * scene_.n;
    auto &despiker = *static_cast<Despiker *>(state);
    despiker.scene_member(scene_, job, in_ + at, {in_, nullptr, 0.0, nullptr}, round_ + at, flags_ + at);
    const std::int64_t size = NoiseRecord::size(scene_.n);
    std::copy(despiker.noise_record(), despiker.noise_record() + size, noise_ + job * size);
  }

  void stop_worker(void *state) override { delete static_cast<Despiker *>(state); }

 private:
  const double *in_;
  Scene scene_;
  double band_;
  double *round_;
  std::uint8_t *flags_;
  double *noise_;
};

// The median of the gains of the count spectra whose noise grows (0 when
// none does), from their noise records (n samples each); gains: count
// values of scratch.
double pooled_gain(double noise[], std::int64_t count, std::int64_t n, double gains[]) {
  const std::int64_t size = NoiseRecord::size(n);
  std::int64_t m = 0;
  for (std::int64_t k = 0; k < count; ++k) {
    const NoiseGrowth growth = kept_growth(NoiseRecord(noise + k * size, n).scalars());
    if (growth.grows && growth.gain > 0.0) gains[m++] = growth.gain;
  }
  return m == 0 ? 0.0 : median_in_place(gains, m);
}

// Progress over the two runs: the caller hears done + offset of 2 x count
// steps, and once it asked to stop, it is asked nothing more.
class TwoRunProgress {
 public:
  TwoRunProgress(const JobProgress &progress, std::int64_t count) : caller_(progress), total_(2 * count) {}

  JobProgress run(std::int64_t offset) {
    offset_ = offset;
    return {caller_.report == nullptr ? nullptr : &TwoRunProgress::relay, this};
  }
  bool stopped() const { return stopped_; }

 private:
  static int relay(std::int64_t done, std::int64_t, void *self) {
    auto &progress = *static_cast<TwoRunProgress *>(self);
    if (progress.stopped_) return 1;
    const int answer = progress.caller_.report(progress.offset_ + done, progress.total_, progress.caller_.user);
    if (answer != 0) progress.stopped_ = true;
    return answer;
  }

  JobProgress caller_;
  std::int64_t total_;
  std::int64_t offset_ = 0;
  bool stopped_ = false;
};

}  // namespace

bool SceneRounds::allocate(const Scene &scene) {
  scene_ = scene;
  const std::int64_t values = scene.count * scene.n;
  return round_.allocate(values) && flags_.allocate(values) &&
         noise_.allocate(scene.count * NoiseRecord::size(scene.n)) && gains_.allocate(scene.count);
}

int SceneRounds::run(const double *in, double band, std::int32_t threads, const JobProgress &progress, Jobs &second,
                     std::int64_t *finished) {
  if (finished != nullptr) *finished = 0;
  TwoRunProgress steps(progress, scene_.count);
  FirstRoundJobs first(in, scene_, band, round_.get(), flags_.get(), noise_.get());
  const int status = run_jobs(first, scene_.count, threads, steps.run(0), nullptr);
  if (status != RAMAN_DENOISE_OK) return status;
  // Every first round finished, but a stop asked for meanwhile keeps the
  // second run from starting.
  if (steps.stopped()) return RAMAN_DENOISE_ERROR_CANCELLED;
  noise_gain_ = pooled_gain(noise_.get(), scene_.count, scene_.n, gains_.get());
  return run_jobs(second, scene_.count, threads, steps.run(scene_.count), finished);
}

}  // namespace wsj::despike
