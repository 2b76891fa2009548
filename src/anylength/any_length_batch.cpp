// Denoising of many spectra of one length and axis on worker threads: what
// depends on the axis is made once and shared, read only; each worker holds
// the work memory of one spectrum and denoises one spectrum after another in
// it, exactly as a lone raman_denoise_any_length call does.
#include <cstdint>
#include <cstdlib>

#include "anylength/axis.h"
#include "anylength/spectrum_denoiser.h"
#include "runtime/batch_options.h"
#include "runtime/parallel_jobs.h"
#include "wavelet_smooth_jni/any_length.h"

namespace {

using wsj::SpectrumPlan;
using wsj::SpectrumWork;

class AnyLengthJobs final : public wsj::Jobs {
 public:
  AnyLengthJobs(const SpectrumPlan &plan, const double *positions, const double *in, double *out)
      : plan_(plan), positions_(positions), in_(in), out_(out) {}

  void *start_worker() override {
    auto *work = static_cast<SpectrumWork *>(std::malloc(sizeof(SpectrumWork)));
    if (work == nullptr) return nullptr;
    if (!wsj::take_spectrum_work(plan_, work)) {
      std::free(work);
      return nullptr;
    }
    return work;
  }

  void run(void *state, int64_t job) override {
    const auto offset = static_cast<size_t>(job) * static_cast<size_t>(plan_.samples());
    wsj::denoise_spectrum(plan_, positions_, in_ + offset, out_ + offset,
                          *static_cast<SpectrumWork *>(state));
  }

  void stop_worker(void *state) override {
    auto *work = static_cast<SpectrumWork *>(state);
    wsj::give_back_spectrum_work(work);
    std::free(work);
  }

 private:
  const SpectrumPlan &plan_;
  const double *positions_;
  const double *in_;
  double *out_;
};

// The checks that need no memory, in the header's order: the length and the
// axis come before the count, so that an empty batch checks them too.
int check_arguments(const double *in, const double *axis, int64_t n, int64_t count,
                    const double *out, const raman_denoise_batch_options &options) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  const int status = wsj::check_length_and_axis(axis, n);
  if (status != RAMAN_DENOISE_OK) return status;
  if (count < 0) return RAMAN_DENOISE_ERROR_BAD_COUNT;
  if (options.threads < 0) return RAMAN_DENOISE_ERROR_BAD_THREADS;
  // Despiking is not part of this batch: asking for it must not pass
  // unnoticed.
  if (options.despike != RAMAN_DENOISE_DESPIKE_OFF) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  const int64_t most_spectra = PTRDIFF_MAX / (static_cast<int64_t>(sizeof(double)) * n);
  if (count > most_spectra) return RAMAN_DENOISE_ERROR_TOO_LONG;
  return RAMAN_DENOISE_OK;
}

}  // namespace

extern "C" int raman_denoise_any_length_batch(const double *in, const double *axis, int64_t n,
                                              int64_t count, double *out,
                                              const raman_denoise_batch_options *options,
                                              int64_t *finished) {
  // A 1.1 call: the fields of 1.1's struct only (runtime/batch_options.h).
  const raman_denoise_batch_options chosen = wsj::batch_options_of_1_1(options);
  if (finished != nullptr) *finished = 0;
  int status = check_arguments(in, axis, n, count, out, chosen);
  if (status != RAMAN_DENOISE_OK) return status;

  // Every read of the axis happens here, before any result is written.
  // The edge rule is raman_denoise_any_length's: the edges field came later
  // (raman_denoise_any_length_batch_with_report reads it).
  const SpectrumPlan plan = wsj::plan_spectrum(axis, n, wsj::EdgeRule::kExact);
  wsj::SharedPositions positions;
  status = positions.make(axis, plan);
  if (status != RAMAN_DENOISE_OK) return status;
  AnyLengthJobs jobs(plan, positions.values(), in, out);
  return wsj::run_jobs(jobs, count, chosen.threads, {chosen.progress, chosen.user}, finished);
}
