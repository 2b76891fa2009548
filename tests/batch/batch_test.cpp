// raman_denoise_batch against lone raman_denoise calls: the same bits for
// every spectrum whatever the thread count, progress on the calling thread,
// cancellation keeping a finished prefix, and every error status.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "progress_log.h"
#include "same_bits.h"
#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

// Runs raman_denoise_batch over a fixed set of spectra and holds its results, bit for bit, against
// those of lone raman_denoise calls. map() computes the set and the expected results once and
// shares them read-only; long_map() strings copies together for the cancellation test. Outputs
// that must stay untouched are filled with kUnwritten before the call, and finished starts at -1,
// so that a value the batch stored can be told from one it left alone. The progress tests hand a
// ProgressLog to the batch through options.user, and it has to outlive the call.
constexpr int kN = RAMAN_DENOISE_SAMPLES;
using Vector = std::vector<double>;

// Marks output that must not be written.
constexpr double kUnwritten = -1234.5;

// Compares bit patterns, so only the exact filler passes. With n = 0 the result is true.
bool all_unwritten(const double *a, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(kUnwritten)) return false;
  }
  return true;
}

// Options with every other field zero (no despiking).
raman_denoise_batch_options batch_options(int threads, raman_denoise_progress_fn progress = nullptr,
                                          void *user = nullptr) {
  // The empty braces zero the fields not set below; without them those fields would hold
  // indeterminate values.
  raman_denoise_batch_options options{};
  options.threads = threads;
  options.progress = progress;
  options.user = user;
  return options;
}

// A map of spectra (synthetic ones and the degenerate kinds) and what lone
// raman_denoise calls make of each.
struct Map {
  // Spectra lie end to end: spectrum k takes the kN values from k * kN on in each of the three
  // vectors, and each vector holds count * kN values.
  int64_t count = 0;
  Vector in, out, intermediate;
};

// The local static is built on the first call and reused afterwards, so the lone calls run once
// per test program. The const reference keeps one test from changing what the next one compares
// against; a test that writes in place copies m.in first.
const Map &map() {
  static const Map m = [] {
    Map m;
    std::vector<Vector> spectra;
    for (std::uint64_t seed = 1; seed <= 9; ++seed) spectra.push_back(synthetic::make(seed, 0.5 + seed).noisy);
    // A NaN in one spectrum must not reach the spectra next to it in the batch. Its expected
    // output may hold NaN too, which is why results are compared by bits: NaN == NaN is false.
    Vector with_nan = synthetic::make(40).noisy;
    with_nan[300] = std::numeric_limits<double>::quiet_NaN();
    spectra.push_back(with_nan);
    spectra.push_back(Vector(kN, 0.0));
    spectra.push_back(Vector(kN, 2.5));
    // Nine seeds, the NaN spectrum and two constant ones make 12.
    m.count = static_cast<int64_t>(spectra.size());
    for (const Vector &s : spectra) {
      // raman_denoise overwrites its input with the intermediate, so it gets a copy: s still holds
      // the original for m.in, and work becomes the expected intermediate.
      Vector work = s, out(kN);
      raman_denoise(work.data(), out.data());
      m.in.insert(m.in.end(), s.begin(), s.end());
      m.out.insert(m.out.end(), out.begin(), out.end());
      m.intermediate.insert(m.intermediate.end(), work.begin(), work.end());
    }
    return m;
  }();
  return m;
}

// Runs each thread count with and without the optional intermediate output, since asking for it
// must not change the denoised values. Twelve spectra do not divide evenly among 7 threads, so the
// work is shared unequally there.
TEST(BatchDenoise, EverySpectrumEqualsALoneCall) {
  const Map &m = map();
  const std::size_t values = m.in.size();
  for (const int threads : {1, 2, 7, 0}) {
    for (const bool intermediate : {false, true}) {
      Vector out(values, kUnwritten), baseline_free(values, kUnwritten);
      // A separate copy goes to the batch; comparing it with m.in afterwards shows whether the
      // call wrote to its input.
      const Vector in = m.in;
      const raman_denoise_batch_options options = batch_options(threads);
      int64_t finished = -1;
      ASSERT_EQ(raman_denoise_batch(in.data(), m.count, out.data(), intermediate ? baseline_free.data() : nullptr,
                                    &options, &finished),
                RAMAN_DENOISE_OK);
      EXPECT_EQ(finished, m.count);
      EXPECT_TRUE(same_bits(in.data(), m.in.data(), static_cast<int>(values))) << "the input is read only";
      for (int64_t k = 0; k < m.count; ++k) {
        // Spectra are compared one at a time so that a failure names the spectrum and the thread
        // count.
        EXPECT_TRUE(same_bits(&out[k * kN], &m.out[k * kN], kN)) << "threads " << threads << ", spectrum " << k;
        if (intermediate) {
          EXPECT_TRUE(same_bits(&baseline_free[k * kN], &m.intermediate[k * kN], kN))
              << "threads " << threads << ", intermediate of spectrum " << k;
        }
      }
      if (!intermediate) {
        EXPECT_TRUE(all_unwritten(baseline_free.data(), static_cast<int64_t>(values)));
      }
    }
  }
}

TEST(BatchDenoise, InPlaceAndDefaultOptions) {
  const Map &m = map();
  // out == in.
  Vector data = m.in;
  // Null options must give the same result as the lone calls, which do no despiking, and a null
  // finished must be accepted.
  ASSERT_EQ(raman_denoise_batch(data.data(), m.count, data.data(), nullptr, nullptr, nullptr), RAMAN_DENOISE_OK);
  EXPECT_TRUE(same_bits(data.data(), m.out.data(), static_cast<int>(data.size()))) << "results in place";
  // baseline_free == in.
  data = m.in;
  Vector out(data.size());
  // data is the input and the intermediate output at once, so each spectrum has to be read before
  // its intermediate is stored over it. The denoised values go to a separate array.
  ASSERT_EQ(raman_denoise_batch(data.data(), m.count, out.data(), data.data(), nullptr, nullptr), RAMAN_DENOISE_OK);
  EXPECT_TRUE(same_bits(out.data(), m.out.data(), static_cast<int>(out.size())));
  EXPECT_TRUE(same_bits(data.data(), m.intermediate.data(), static_cast<int>(data.size())))
      << "intermediate in place";
}

TEST(BatchDenoise, ProgressRunsOnTheCallingThreadAndEndsAtTheTotal) {
  const Map &m = map();
  for (const int threads : {1, 4, 0}) {
    ProgressLog log;
    // record_progress gets the log through options.user; the total set here is the one the reports
    // are held against in wrong_total.
    log.total = m.count;
    Vector out(m.in.size());
    const raman_denoise_batch_options options = batch_options(threads, record_progress, &log);
    ASSERT_EQ(raman_denoise_batch(m.in.data(), m.count, out.data(), nullptr, &options, nullptr), RAMAN_DENOISE_OK);
    EXPECT_FALSE(log.overlapped) << threads;
    EXPECT_FALSE(log.other_thread) << threads;
    EXPECT_FALSE(log.wrong_total) << threads;
    // Fatal on purpose: front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(log.done.empty()) << threads;
    // The reports may skip or repeat a count but must not go back. Only the last value is fixed,
    // at m.count.
    for (std::size_t i = 1; i < log.done.size(); ++i) EXPECT_LE(log.done[i - 1], log.done[i]) << threads;
    EXPECT_GE(log.done.front(), 1) << threads;
    EXPECT_EQ(log.done.back(), m.count) << threads;
    EXPECT_TRUE(same_bits(out.data(), m.out.data(), static_cast<int>(out.size()))) << threads;
  }
}

// The map four times over, so that a batch on several threads is far from
// done when it is cancelled after two spectra.
Map long_map() {
  Map m;
  // Four copies of 12 spectra give 48. The expected results are copied along with the inputs, so
  // nothing is denoised again.
  for (int copy = 0; copy < 4; ++copy) {
    m.count += map().count;
    m.in.insert(m.in.end(), map().in.begin(), map().in.end());
    m.out.insert(m.out.end(), map().out.begin(), map().out.end());
    m.intermediate.insert(m.intermediate.end(), map().intermediate.begin(), map().intermediate.end());
  }
  return m;
}

// Checks both sides of the cut: what lies before finished equals the lone calls, what lies after
// it still holds the filler. This goes for the denoised output and the intermediate alike.
TEST(BatchDenoise, CancelKeepsAFinishedPrefixAndLeavesTheRestUntouched) {
  const Map m = long_map();
  for (const int threads : {1, 3}) {
    ProgressLog log;
    log.total = m.count;
    log.cancel_at = 2;
    const std::size_t values = m.in.size();
    Vector out(values, kUnwritten), baseline_free(values, kUnwritten);
    const raman_denoise_batch_options options = batch_options(threads, record_progress, &log);
    int64_t finished = -1;
    ASSERT_EQ(raman_denoise_batch(m.in.data(), m.count, out.data(), baseline_free.data(), &options, &finished),
              RAMAN_DENOISE_ERROR_CANCELLED)
        << threads;
    ASSERT_GE(finished, 2) << threads;
    // Fatal because &out[prefix] below needs at least one value after the prefix; with finished ==
    // m.count the index would be out of range.
    ASSERT_LT(finished, m.count) << threads;
    EXPECT_GE(log.done.back(), 2) << "no progress call after the one that cancelled";
    // The first report of 2 or more asks for the stop and must be the last one. With three threads
    // it may jump past 2, so the test counts reports with d >= 2 and not those equal to 2.
    EXPECT_EQ(std::count_if(log.done.begin(), log.done.end(), [](int64_t d) { return d >= 2; }), 1);
    // finished counts spectra and the arrays count samples: 3 finished spectra make a prefix of 3
    // * kN values.
    const auto prefix = static_cast<int>(finished * kN);
    EXPECT_TRUE(same_bits(out.data(), m.out.data(), prefix)) << threads;
    EXPECT_TRUE(same_bits(baseline_free.data(), m.intermediate.data(), prefix)) << threads;
    EXPECT_TRUE(all_unwritten(&out[prefix], static_cast<int64_t>(values) - prefix)) << threads;
    EXPECT_TRUE(all_unwritten(&baseline_free[prefix], static_cast<int64_t>(values) - prefix)) << threads;
  }
  // With one thread the cancelling report comes after exactly two spectra.
  ProgressLog log;
  log.total = m.count;
  log.cancel_at = 2;
  Vector out(m.in.size());
  const raman_denoise_batch_options options = batch_options(1, record_progress, &log);
  int64_t finished = -1;
  EXPECT_EQ(raman_denoise_batch(m.in.data(), m.count, out.data(), nullptr, &options, &finished),
            RAMAN_DENOISE_ERROR_CANCELLED);
  EXPECT_EQ(finished, 2);
}

TEST(BatchDenoise, CancelAtTheLastReportIsSuccess) {
  const Map &m = map();
  ProgressLog log;
  log.total = m.count;
  // The stop is asked for in the report that says all 12 are done. Nothing is left to skip, so the
  // status is OK and finished is the full count.
  log.cancel_at = m.count;
  Vector out(m.in.size());
  const raman_denoise_batch_options options = batch_options(2, record_progress, &log);
  int64_t finished = -1;
  EXPECT_EQ(raman_denoise_batch(m.in.data(), m.count, out.data(), nullptr, &options, &finished), RAMAN_DENOISE_OK);
  EXPECT_EQ(finished, m.count);
}

TEST(BatchDenoise, EmptyBatchDoesNothing) {
  ProgressLog log;
  // One double each is enough, because a batch of zero spectra must not touch them. The pointers
  // are still real ones, as a null output is refused even for an empty batch.
  double in = 1.0, out = kUnwritten;
  const raman_denoise_batch_options options = batch_options(0, record_progress, &log);
  int64_t finished = -1;
  EXPECT_EQ(raman_denoise_batch(&in, 0, &out, nullptr, &options, &finished), RAMAN_DENOISE_OK);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(log.done.empty());
  EXPECT_EQ(out, kUnwritten);
}

TEST(BatchDenoise, BadArgumentsReturnTheirStatusAndWriteNothing) {
  const Vector in = map().in;
  // Room for two spectra, the count that the cases with a valid count of spectra use.
  Vector out(2 * kN, kUnwritten), other(2 * kN, kUnwritten);
  const raman_denoise_batch_options negative_threads = batch_options(-1);
  const raman_denoise_batch_options two_threads = batch_options(2);
  struct Case {
    const char *name;
    const double *in;
    int64_t count;
    double *out;
    double *baseline_free;
    const raman_denoise_batch_options *options;
    int status;
  };
  // The two quotients are the smallest counts that overflow. INT64_MAX / 1501 + 1 times 1501
  // exceeds INT64_MAX, so the number of samples itself does not fit. With INT64_MAX / (1501 * 8) +
  // 1 the number of samples still fits and only the size in bytes does not, so a check on samples
  // alone would let it through. These counts are far larger than the arrays, so the call has to
  // refuse them before it reads or writes a sample.
  const Case cases[] = {
      {"null input", nullptr, 2, out.data(), nullptr, nullptr, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output", in.data(), 2, nullptr, other.data(), nullptr, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output, empty batch", in.data(), 0, nullptr, nullptr, nullptr, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"negative count", in.data(), -1, out.data(), other.data(), nullptr, RAMAN_DENOISE_ERROR_BAD_COUNT},
      {"negative threads", in.data(), 2, out.data(), other.data(), &negative_threads,
       RAMAN_DENOISE_ERROR_BAD_THREADS},
      {"count x 1501 beyond the address space", in.data(), INT64_MAX / 1501 + 1, out.data(), nullptr,
       &two_threads, RAMAN_DENOISE_ERROR_TOO_LONG},
      {"count x 1501 x 8 bytes beyond the address space", in.data(), INT64_MAX / (1501 * 8) + 1, out.data(),
       nullptr, &two_threads, RAMAN_DENOISE_ERROR_TOO_LONG},
      {"the largest count", in.data(), INT64_MAX, out.data(), nullptr, &two_threads, RAMAN_DENOISE_ERROR_TOO_LONG},
      {"output and intermediate the same array", in.data(), 2, out.data(), out.data(), nullptr,
       RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
  };
  for (const Case &c : cases) {
    int64_t finished = -1;
    EXPECT_EQ(raman_denoise_batch(c.in, c.count, c.out, c.baseline_free, c.options, &finished), c.status) << c.name;
    // A refused call must store 0 over the -1; a caller may then read finished without looking at
    // the status first.
    EXPECT_EQ(finished, 0) << c.name;
    EXPECT_TRUE(all_unwritten(out.data(), 2 * kN)) << c.name;
    EXPECT_TRUE(all_unwritten(other.data(), 2 * kN)) << c.name;
    // Each status in the table needs a text of its own, not the fallback for unknown codes.
    EXPECT_NE(std::strcmp(raman_denoise_status_text(c.status), "unknown status code"), 0) << c.name;
  }
  EXPECT_EQ(raman_denoise_batch(nullptr, 2, nullptr, nullptr, nullptr, nullptr), RAMAN_DENOISE_ERROR_NULL_POINTER)
      << "finished may be null";
}

}  // namespace
