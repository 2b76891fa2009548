// Denoising of many spectra on worker threads: each worker holds one
// pipeline workspace and runs the pipeline on one spectrum after another.
#include <cstdint>
#include <cstring>

#include "batch/parallel_jobs.h"
#include "pipeline/stages.h"
#include "wavelet_smooth_jni/batch.h"

namespace {

using wsj::kSpectrumLength;

// Most spectra whose count x 1501 doubles can be addressed.
constexpr int64_t kMaxSpectra = PTRDIFF_MAX / (static_cast<int64_t>(sizeof(double)) * kSpectrumLength);

class DenoiseJobs final : public wsj::Jobs {
 public:
  DenoiseJobs(const double *in, double *out, double *baseline_free)
      : in_(in), out_(out), baseline_free_(baseline_free) {}

  void *start_worker() override { return wsj::pipeline_work_pool.take(); }

  // Spectrum k: the pipeline works on a copy of the input (in the workspace,
  // or in baseline_free, which receives the intermediate that way); the
  // copy is made before anything of spectrum k is written.
  void run(void *state, int64_t job) override {
    auto &work = *static_cast<wsj::PipelineWork *>(state);
    const auto offset = static_cast<size_t>(job) * kSpectrumLength;
    const double *spectrum = in_ + offset;
    double *input = baseline_free_ != nullptr ? baseline_free_ + offset : work.spectrum;
    if (input != spectrum) std::memcpy(input, spectrum, sizeof(double) * kSpectrumLength);
    wsj::denoise(input, out_ + offset, work);
  }

  void stop_worker(void *state) override { wsj::pipeline_work_pool.give_back(static_cast<wsj::PipelineWork *>(state)); }

 private:
  const double *in_;
  double *out_;
  double *baseline_free_;
};

int check_arguments(const double *in, int64_t count, const double *out, const double *baseline_free, int threads) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (count < 0) return RAMAN_DENOISE_ERROR_BAD_COUNT;
  if (threads < 0) return RAMAN_DENOISE_ERROR_BAD_THREADS;
  if (count > kMaxSpectra) return RAMAN_DENOISE_ERROR_TOO_LONG;
  if (out == baseline_free) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  return RAMAN_DENOISE_OK;
}

}  // namespace

extern "C" int raman_denoise_batch(const double *in, int64_t count, double *out, double *baseline_free,
                                   const raman_denoise_batch_options *options, int64_t *finished) {
  const raman_denoise_batch_options defaults = {0, nullptr, nullptr};
  const raman_denoise_batch_options &chosen = options != nullptr ? *options : defaults;
  if (finished != nullptr) *finished = 0;
  const int status = check_arguments(in, count, out, baseline_free, chosen.threads);
  if (status != RAMAN_DENOISE_OK) return status;
  DenoiseJobs jobs(in, out, baseline_free);
  return wsj::run_jobs(jobs, count, chosen.threads, {chosen.progress, chosen.user}, finished);
}
