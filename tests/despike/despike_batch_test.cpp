// raman_denoise_despike_batch against the lone calls (raman_denoise_despike
// per spectrum, raman_denoise_despike_scene for a scene): the same bits
// whatever the thread count, in place too; progress over both rounds of a
// scene; cancellation with a finished prefix; the argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "progress_log.h"
#include "spiked_spectra.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;
using Mask = std::vector<std::uint8_t>;
using Counts = std::vector<std::int64_t>;

// Fills sample buffers before a call. It lies far below the values spiked::scene makes, so a
// sample the call never wrote can be told from one it did.
constexpr double kUnwritten = -1234.5;
// Neither 0 nor 1, the two values a written mask holds, so an untouched flag shows whichever way
// the sample was judged.
constexpr std::uint8_t kUnwrittenFlag = 9;

// The three outputs of one call: count * n samples, as many mask bytes, and one spike count per
// spectrum.
struct Result {
  Vector out;
  Mask mask;
  Counts spikes;
};

// Serves twice: as fresh buffers to pass to a call, and as the picture of what a call must leave
// alone. The spike counts start at -1, which no real count can be.
Result unwritten(std::int64_t count, std::int64_t n) {
  const auto values = static_cast<std::size_t>(count * n);
  return {Vector(values, kUnwritten), Mask(values, kUnwrittenFlag), Counts(static_cast<std::size_t>(count), -1)};
}

// Stricter than == on doubles: 0.0 and -0.0 differ, while a NaN equals its own copy. Zero bytes
// compare equal, which the cancel test needs when nothing or everything was finished.
bool same_bytes(const void *a, const void *b, std::size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// The sizes are compared first, so that memcmp never reads past the shorter output; the vector ==
// of mask and counts checks its own sizes.
bool same_result(const Result &a, const Result &b) {
  return a.out.size() == b.out.size() && same_bytes(a.out.data(), b.out.data(), sizeof(double) * a.out.size()) &&
         a.mask == b.mask && a.spikes == b.spikes;
}

// The braces zero every field not set here, so narrowest_band is 0 (the default band) and there is
// no progress callback until a test sets one.
raman_denoise_batch_options despiking(int mode, std::int64_t map_width = 0, int threads = 0) {
  raman_denoise_batch_options options{};
  options.threads = threads;
  options.despike = mode;
  options.map_width = map_width;
  return options;
}

// count spectra of n samples with spikes: the first n samples of a scene of
// 1501-sample spectra that share their bands.
Vector spectra(std::int64_t count, std::int64_t n, std::uint64_t seed) {
  // Six spikes per spectrum, because a cut to n samples loses those that start later: with n =
  // 300, roughly 9 of the 48 spikes in 8 spectra can be expected to remain.
  const Vector scene = spiked::scene(static_cast<int>(count), seed, 6);
  Vector all;
  for (std::int64_t k = 0; k < count; ++k) {
    // The step is the full 1501 samples whatever n is, so n must not exceed 1501; a larger one
    // would run into the next spectrum or past the end.
    const auto first = scene.begin() + k * spiked::kSamples;
    all.insert(all.end(), first, first + n);
  }
  return all;
}

// What the lone calls give for the batch under these options.
Result expected(const Vector &in, std::int64_t count, std::int64_t n, const raman_denoise_batch_options &options) {
  // Starts from the same fill as the batch's buffers, so a sample left unwritten by both calls
  // would still compare equal.
  Result r = unwritten(count, n);
  if (options.despike == RAMAN_DENOISE_DESPIKE_ALONE) {
    for (std::int64_t k = 0; k < count; ++k) {
      // EXPECT rather than ASSERT, since ASSERT can only be used in a function that returns void;
      // after a failure the loop goes on.
      EXPECT_EQ(raman_denoise_despike(in.data() + k * n, n, options.narrowest_band, r.out.data() + k * n,
                                      r.mask.data() + k * n, &r.spikes[k]),
                RAMAN_DENOISE_OK);
    }
    return r;
  }
  // Only map mode passes its width on; a sequence gets 0 even if map_width is set, as it is in the
  // cancel test, which gives 3 to every mode.
  const std::int64_t width = options.despike == RAMAN_DENOISE_DESPIKE_MAP ? options.map_width : 0;
  EXPECT_EQ(raman_denoise_despike_scene(in.data(), count, n, width, options.narrowest_band, r.out.data(),
                                        r.mask.data(), r.spikes.data()),
            RAMAN_DENOISE_OK);
  return r;
}

// A named set of options. The tests copy it before setting threads or progress, so one run cannot
// affect the next.
struct Mode {
  const char *name;
  raman_denoise_batch_options options;
};

// With 8 spectra the map has rows of 3, 3 and 2; with the 6 of the progress test both rows are
// full.
const Mode kModes[] = {
    {"alone", despiking(RAMAN_DENOISE_DESPIKE_ALONE)},
    {"sequence", despiking(RAMAN_DENOISE_DESPIKE_SEQUENCE)},
    {"map of rows of 3, the last one short", despiking(RAMAN_DENOISE_DESPIKE_MAP, 3)},
};

TEST(DespikeBatch, EqualsTheLoneCallsOnEveryThreadCount) {
  constexpr std::int64_t kCount = 8;
  for (const std::int64_t n : {std::int64_t{1501}, std::int64_t{300}}) {
    const Vector in = spectra(kCount, n, 5);
    for (const Mode &mode : kModes) {
      const Result lone = expected(in, kCount, n, mode.options);
      // Without a flagged sample the comparisons below would also pass for a batch that merely
      // copies its input.
      EXPECT_GT(std::count(lone.mask.begin(), lone.mask.end(), 1), 0) << mode.name << ": the fixture has spikes";
      // Seven threads for eight spectra cannot share the work evenly; 0 is accepted as a thread
      // count too.
      for (const int threads : {1, 2, 7, 0}) {
        SCOPED_TRACE(std::string(mode.name) + ", n = " + std::to_string(n) + ", " + std::to_string(threads) +
                     " threads");
        raman_denoise_batch_options options = mode.options;
        options.threads = threads;
        Result b = unwritten(kCount, n);
        std::int64_t finished = -1;
        // The batch takes n before count, the scene call count before n. Both are 64-bit integers,
        // so a swap would compile unnoticed.
        ASSERT_EQ(raman_denoise_despike_batch(in.data(), n, kCount, &options, b.out.data(), b.mask.data(),
                                              b.spikes.data(), &finished),
                  RAMAN_DENOISE_OK);
        EXPECT_EQ(finished, kCount);
        EXPECT_TRUE(same_result(b, lone));
        // In place, without mask or counts.
        Vector data = in;
        ASSERT_EQ(raman_denoise_despike_batch(data.data(), n, kCount, &options, data.data(), nullptr, nullptr,
                                              nullptr),
                  RAMAN_DENOISE_OK);
        // A scene's result may depend on neighbouring spectra, so overwriting one while another
        // still needs its input could change these bits.
        EXPECT_TRUE(same_bytes(data.data(), lone.out.data(), sizeof(double) * data.size())) << "out == in";
      }
    }
  }
}

TEST(DespikeBatch, ProgressCountsSpectraOrBothRoundsOfAScene) {
  constexpr std::int64_t kCount = 6;
  const Vector in = spectra(kCount, 1501, 6);
  for (const Mode &mode : kModes) {
    const bool scene = mode.options.despike != RAMAN_DENOISE_DESPIKE_ALONE;
    // A scene passes over its spectra twice, so 6 spectra make 12 steps; alone they make 6.
    const std::int64_t total = scene ? 2 * kCount : kCount;
    for (const int threads : {1, 3}) {
      SCOPED_TRACE(std::string(mode.name) + ", " + std::to_string(threads) + " threads");
      ProgressLog log(total);
      raman_denoise_batch_options options = mode.options;
      options.threads = threads;
      options.progress = record_progress;
      options.user = &log;
      Vector out(in.size());
      ASSERT_EQ(raman_denoise_despike_batch(in.data(), 1501, kCount, &options, out.data(), nullptr, nullptr,
                                            nullptr),
                RAMAN_DENOISE_OK);
      EXPECT_FALSE(log.overlapped);
      EXPECT_FALSE(log.other_thread);
      EXPECT_FALSE(log.wrong_total);
      ASSERT_FALSE(log.done.empty());
      // Equal neighbours pass as sorted, so this rules out only a count that goes backwards; the
      // next check makes the last one the total.
      EXPECT_TRUE(std::is_sorted(log.done.begin(), log.done.end()));
      EXPECT_EQ(log.done.back(), total);
      if (scene) {
        // The count must stop exactly at 6 of 12, with three threads as well: a jump from 5 to 7
        // would fail.
        EXPECT_NE(std::find(log.done.begin(), log.done.end(), kCount), log.done.end()) << "the first round ends";
      }
    }
  }
}

// A cancel leaves the finished prefix written and the rest untouched; one
// that comes when every spectrum has started stops nothing (the rule of
// every batch: OK exactly when all finished).
TEST(DespikeBatch, CancelKeepsAFinishedPrefix) {
  constexpr std::int64_t kCount = 8;
  constexpr std::int64_t kN = 1501;
  const Vector in = spectra(kCount, kN, 7);
  // cancel_at is in progress steps, finished in spectra. For a scene of 8, steps 1 to 8 are the
  // first round and 9 to 16 the second.
  struct Case {
    const char *name;
    int mode;
    int threads;
    std::int64_t cancel_at;
    int status;
    std::int64_t finished;  // -1: at least 2, fewer than all
  };
  // A scene writes its results in the second round, so a cancel at step 8 leaves 0 finished and
  // one at step 10 leaves 10 - 8 = 2. With three threads, spectra already started may still finish
  // after the cancel, so that row leaves the number open.
  const Case cases[] = {
      {"alone, one thread", RAMAN_DENOISE_DESPIKE_ALONE, 1, 3, RAMAN_DENOISE_ERROR_CANCELLED, 3},
      {"alone, three threads", RAMAN_DENOISE_DESPIKE_ALONE, 3, 2, RAMAN_DENOISE_ERROR_CANCELLED, -1},
      {"alone, at the last spectrum", RAMAN_DENOISE_DESPIKE_ALONE, 2, kCount, RAMAN_DENOISE_OK, kCount},
      {"scene, first round", RAMAN_DENOISE_DESPIKE_SEQUENCE, 1, 1, RAMAN_DENOISE_ERROR_CANCELLED, 0},
      {"scene, end of the first round", RAMAN_DENOISE_DESPIKE_SEQUENCE, 2, kCount, RAMAN_DENOISE_ERROR_CANCELLED, 0},
      {"scene, second round", RAMAN_DENOISE_DESPIKE_SEQUENCE, 1, kCount + 2, RAMAN_DENOISE_ERROR_CANCELLED, 2},
      {"scene, at the last spectrum", RAMAN_DENOISE_DESPIKE_MAP, 3, 2 * kCount, RAMAN_DENOISE_OK, kCount},
  };
  for (const Case &c : cases) {
    raman_denoise_batch_options options = despiking(c.mode, 3, c.threads);
    const Result lone = expected(in, kCount, kN, options);
    const bool scene = c.mode != RAMAN_DENOISE_DESPIKE_ALONE;
    ProgressLog log(scene ? 2 * kCount : kCount, c.cancel_at);
    options.progress = record_progress;
    options.user = &log;
    Result b = unwritten(kCount, kN);
    std::int64_t finished = -1;
    const int status = raman_denoise_despike_batch(in.data(), kN, kCount, &options, b.out.data(), b.mask.data(),
                                                   b.spikes.data(), &finished);
    // Where the number is open, the expected status follows from the finished count that came
    // back, and the status in the table is not used.
    EXPECT_EQ(status, c.finished < 0 ? status_after_cancel(finished, kCount) : c.status) << c.name;
    EXPECT_TRUE(finished_as_expected(finished, c.finished, kCount)) << c.name << ": " << finished;
    EXPECT_EQ(calls_from_cancel(log), 1) << c.name << ": no progress call after the one that cancelled";
    // From spectra to samples: 2 finished make 3002. The mask has one byte per sample, so there
    // this is also the byte count.
    const auto written = static_cast<std::size_t>(finished * kN);
    const Result untouched = unwritten(kCount, kN);
    EXPECT_TRUE(same_bytes(b.out.data(), lone.out.data(), sizeof(double) * written)) << c.name;
    // The tail must still hold the fill. When all 8 finished it is empty, and the comparison
    // passes with zero bytes.
    EXPECT_TRUE(same_bytes(b.out.data() + written, untouched.out.data(), sizeof(double) * (b.out.size() - written)))
        << c.name;
    EXPECT_TRUE(same_bytes(b.mask.data(), lone.mask.data(), written)) << c.name;
    EXPECT_TRUE(same_bytes(b.mask.data() + written, untouched.mask.data(), b.mask.size() - written)) << c.name;
    for (std::int64_t k = 0; k < kCount; ++k) EXPECT_EQ(b.spikes[k], k < finished ? lone.spikes[k] : -1) << c.name;
  }
}

TEST(DespikeBatch, BadArgumentsWriteNothing) {
  const Vector in = spectra(3, 1501, 8);
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  // The option sets are named objects because the table below keeps pointers to them.
  const raman_denoise_batch_options alone = despiking(RAMAN_DENOISE_DESPIKE_ALONE);
  raman_denoise_batch_options negative_threads = alone;
  negative_threads.threads = -1;
  raman_denoise_batch_options narrow_band = alone;
  narrow_band.narrowest_band = 1.5;
  const raman_denoise_batch_options off = despiking(RAMAN_DENOISE_DESPIKE_OFF);
  const raman_denoise_batch_options unknown = despiking(7);
  const raman_denoise_batch_options map_without_width = despiking(RAMAN_DENOISE_DESPIKE_MAP, 0);
  const raman_denoise_batch_options sequence = despiking(RAMAN_DENOISE_DESPIKE_SEQUENCE);
  // out_null is a flag and not a pointer because each case gets its own output buffer inside the
  // loop, whereas the input is shared.
  struct Case {
    const char *name;
    const double *in;
    std::int64_t n, count;
    const raman_denoise_batch_options *options;
    bool out_null;
    int status;
  };
  // For the count 2^62 + 1, the size 1501 * 8 * count wraps in 64 bits to 12008 bytes, just one
  // spectrum, so a check on the wrapped product would let it through. Zero spectra is valid, yet
  // shares the loop's checks, since it also finishes none and writes nothing.
  const Case cases[] = {
      {"null input", nullptr, 1501, 3, &alone, false, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output", in.data(), 1501, 3, &alone, true, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null options", in.data(), 1501, 3, nullptr, false, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"negative count", in.data(), 1501, -1, &alone, false, RAMAN_DENOISE_ERROR_BAD_COUNT},
      {"negative threads", in.data(), 1501, 3, &negative_threads, false, RAMAN_DENOISE_ERROR_BAD_THREADS},
      {"despiking off", in.data(), 1501, 3, &off, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"unknown mode", in.data(), 1501, 3, &unknown, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"band below two", in.data(), 1501, 3, &narrow_band, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"map without a width", in.data(), 1501, 3, &map_without_width, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"eight samples", in.data(), 8, 3, &alone, false, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"the largest count", in.data(), 1501, kLargest, &sequence, false, RAMAN_DENOISE_ERROR_TOO_LONG},
      {"a count whose bytes wrap", in.data(), 1501, (std::int64_t{1} << 62) + 1, &alone, false,
       RAMAN_DENOISE_ERROR_TOO_LONG},
      {"the largest length", in.data(), kLargest, 3, &alone, false, RAMAN_DENOISE_ERROR_TOO_LONG},
      {"no spectra", in.data(), 1501, 0, &sequence, false, RAMAN_DENOISE_OK},
  };
  for (const Case &c : cases) {
    // Room for 3 spectra only, even where the case claims far more, so the call has to refuse
    // those before it touches any data.
    Result b = unwritten(3, 1501);
    std::int64_t finished = -1;
    EXPECT_EQ(raman_denoise_despike_batch(c.in, c.n, c.count, c.options, c.out_null ? nullptr : b.out.data(),
                                          b.mask.data(), b.spikes.data(), &finished),
              c.status)
        << c.name;
    // The finished count is the one output that is set even on an error: it starts at -1 and must
    // come back as 0.
    EXPECT_EQ(finished, 0) << c.name;
    EXPECT_TRUE(same_result(b, unwritten(3, 1501))) << c.name;
  }
}

}  // namespace
