// One cancellation rule for every batch (batch.h): a stop asked for by
// progress returns RAMAN_DENOISE_ERROR_CANCELLED exactly when it left a
// spectrum unfinished; asked for once every spectrum has started (at the
// last progress call, done == total), it stops nothing: RAMAN_DENOISE_OK,
// every spectrum finished and written as without progress.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "progress_log.h"
#include "spiked_spectra.h"
#include "wavelet_smooth_jni.h"

namespace {

// Puts several batch functions through the same cancellation cases. batches() wraps each function
// in a lambda of one common signature and notes how many progress steps it reports. The test first
// runs a batch without progress to get its complete output, then repeats it with a ProgressLog
// that asks for a stop at a chosen step, and compares status, finished count and output with that
// complete run.
constexpr int kN = RAMAN_DENOISE_SAMPLES;
constexpr int64_t kCount = 4;
using Vector = std::vector<double>;

// One batch call: options in, out written, *finished, status.
using BatchCall = std::function<int(const raman_denoise_batch_options &, Vector &, int64_t *)>;

struct Batch {
  const char *name;
  int despike;     // options->despike
  int64_t steps;   // progress total
  BatchCall call;
};

// The lambdas hold in by reference, so the vector must outlive the returned list.
std::vector<Batch> batches(const Vector &in) {
  const auto plain = [&in](const raman_denoise_batch_options &o, Vector &out, int64_t *finished) {
    return raman_denoise_batch(in.data(), kCount, out.data(), nullptr, &o, finished);
  };
  const auto with_report = [&in](const raman_denoise_batch_options &o, Vector &out, int64_t *finished) {
    // The reports only have to exist for the call; they are dropped when it returns.
    std::vector<raman_denoise_report> reports(kCount);
    return raman_denoise_batch_with_report(in.data(), kCount, out.data(), nullptr, &o, reports.data(), nullptr,
                                           finished);
  };
  const auto any_length = [&in](const raman_denoise_batch_options &o, Vector &out, int64_t *finished) {
    return raman_denoise_any_length_batch(in.data(), nullptr, kN, kCount, out.data(), &o, finished);
  };
  const auto despike_only = [&in](const raman_denoise_batch_options &o, Vector &out, int64_t *finished) {
    return raman_denoise_despike_batch(in.data(), kN, kCount, &o, out.data(), nullptr, nullptr, finished);
  };
  // Modes that treat spectra one by one report kCount steps. The scene modes, sequence and map, go
  // over the spectra twice and report 2 * kCount.
  return {
      {"plain", RAMAN_DENOISE_DESPIKE_OFF, kCount, plain},
      {"with report, despiking alone", RAMAN_DENOISE_DESPIKE_ALONE, kCount, with_report},
      {"with report, a scene", RAMAN_DENOISE_DESPIKE_SEQUENCE, 2 * kCount, with_report},
      {"plain, a map", RAMAN_DENOISE_DESPIKE_MAP, 2 * kCount, plain},
      {"any length", RAMAN_DENOISE_DESPIKE_OFF, kCount, any_length},
      {"despiking alone", RAMAN_DENOISE_DESPIKE_ALONE, kCount, despike_only},
      {"despiking a scene", RAMAN_DENOISE_DESPIKE_SEQUENCE, 2 * kCount, despike_only},
  };
}

TEST(Cancellation, OneRuleForEveryBatch) {
  const Vector in = spiked::scene(kCount, 21);
  for (const Batch &batch : batches(in)) {
    raman_denoise_batch_options options{};
    options.despike = batch.despike;
    // Only the map mode reads the width. With four spectra, rows of 4 make a single full row.
    options.map_width = 4;
    options.threads = 1;
    Vector complete(in.size());
    ASSERT_EQ(batch.call(options, complete, nullptr), RAMAN_DENOISE_OK) << batch.name;

    // (stop at done, threads, status, spectra finished)
    struct Case {
      const char *name;
      int64_t cancel_at;
      int threads;
      int status;
      int64_t finished;
    };
    // True for the batches of two rounds: 8 steps against 4 spectra.
    const bool scene = batch.steps > kCount;
    // In a scene the first step belongs to the despiking round, so a stop there leaves 0 spectra
    // finished; otherwise it leaves 1. One step before the end is 7 of 8 in a scene, which is 4
    // despiked and 3 denoised, and 3 of 4 otherwise: kCount - 1 finished both times. These two
    // cases use one thread, because with more the number finished could vary.
    const Case cases[] = {
        {"at the last call", batch.steps, 1, RAMAN_DENOISE_OK, kCount},
        {"at the last call, three threads", batch.steps, 3, RAMAN_DENOISE_OK, kCount},
        {"after the first step", 1, 1, RAMAN_DENOISE_ERROR_CANCELLED, scene ? 0 : 1},
        {"one step before the end", batch.steps - 1, 1, RAMAN_DENOISE_ERROR_CANCELLED, kCount - 1},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(batch.name) + ", " + c.name);
      ProgressLog log(batch.steps, c.cancel_at);
      options.threads = c.threads;
      options.progress = record_progress;
      options.user = &log;
      Vector out(in.size(), -7.0);
      int64_t finished = -1;
      EXPECT_EQ(batch.call(options, out, &finished), c.status);
      EXPECT_EQ(finished, c.finished);
      const auto written = static_cast<std::size_t>(finished) * kN;
      // With finished 0 this compares no bytes and passes; the loop below then checks the whole
      // output for the filler.
      EXPECT_EQ(std::memcmp(out.data(), complete.data(), sizeof(double) * written), 0);
      for (std::size_t i = written; i < out.size(); ++i) ASSERT_EQ(out[i], -7.0) << i;
      EXPECT_FALSE(log.wrong_total);
      // log ends with this iteration while options lives on, so the pointer to it is cleared here.
      options.progress = nullptr;
      options.user = nullptr;
    }
  }
}

}  // namespace
