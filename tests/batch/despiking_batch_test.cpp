// Batches that despike before denoising and report on every spectrum,
// against the single-spectrum calls (raman_denoise_with_report; for scenes
// raman_denoise_despike_scene over the whole batch, then each spectrum
// denoised alone): the same bits whatever the thread count, progress over
// both rounds of a scene, cancellation, and the despiking options' checks.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "progress_log.h"
#include "spiked_spectra.h"
#include "wavelet_smooth_jni.h"

namespace {

// Checks batches that despike, in each despiking mode, against expected results put together from
// single-spectrum and scene calls. scene_spectra() supplies the input, expected_batch() works out
// the outputs, intermediates, masks and reports for a given set of options, and unwritten_batch()
// supplies arrays full of filler. The tests run the batch into such filled arrays and compare
// bytes, so they notice both a wrong value and a write where none is allowed. The cancellation
// test compares the finished prefix with the expected batch and the rest with a fresh unwritten
// one.
constexpr int kN = RAMAN_DENOISE_SAMPLES;
using Vector = std::vector<double>;
using Mask = std::vector<std::uint8_t>;
using Reports = std::vector<raman_denoise_report>;

// Fillers for outputs before a call: this value for samples, the next one for mask bytes and a
// repeated byte for reports.
constexpr double kUnwritten = -1234.5;
constexpr std::uint8_t kUnwrittenFlag = 9;

// Comparing bytes lets a NaN equal itself when its bits are the same, and tells 0.0 from -0.0,
// neither of which == on doubles would do.
bool same_bytes(const void *a, const void *b, std::size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

raman_denoise_report unwritten_report() {
  raman_denoise_report r;
  // Fills the whole struct by bytes, so that reports can be compared with memcmp and not field by
  // field.
  std::memset(&r, 0x5a, sizeof r);
  return r;
}

// Ten spectra of one scene with spikes; spectrum 3 is the measured basalt
// (its peak weights take the safeguard), spectrum 7 holds a NaN.
Vector scene_spectra() {
  Vector all = spiked::scene(10, 3);
  std::ifstream file(std::string(WSJ_TEST_DATA_DIR) + "/rock_basalt_ipgp_G2_phase3.txt");
  // Replaces the synthetic spectrum 3. If the file cannot be opened the extractions fail and the
  // synthetic values stay; the safeguard check in the first test is there to show that the basalt
  // was really loaded.
  for (int i = 0; i < kN; ++i) file >> all[3 * kN + i];
  all[7 * kN + 640] = std::numeric_limits<double>::quiet_NaN();
  return all;
}

// Ten is not a multiple of 4, so a map with rows of 4 has rows of 4, 4 and 2 spectra.
constexpr int64_t kCount = 10;

// All that one batch call can write: kCount * kN values in each of out, baseline_free and masks,
// and one report per spectrum.
struct Batch {
  Vector out, baseline_free;
  Mask masks;
  Reports reports;
};

Batch unwritten_batch() {
  return {Vector(kCount * kN, kUnwritten), Vector(kCount * kN, kUnwritten), Mask(kCount * kN, kUnwrittenFlag),
          Reports(kCount, unwritten_report())};
}

// The defaults suit modes that need neither width nor band. A band of 0 is accepted in the
// despiking modes, whereas 1.5 is refused. Progress and user stay null unless a test sets them.
raman_denoise_batch_options despiking(int mode, int64_t map_width = 0, double band = 0.0, int threads = 0) {
  raman_denoise_batch_options options{};
  options.threads = threads;
  options.despike = mode;
  options.map_width = map_width;
  options.narrowest_band = band;
  return options;
}

// What the single-spectrum calls give for the batch under these options.
Batch expected_batch(const Vector &in, const raman_denoise_batch_options &options) {
  Batch b = unwritten_batch();
  // For a scene the despiked spectra replace this copy; in the other modes it stays equal to the
  // input, and the per-spectrum call does any despiking itself.
  Vector despiked = in;
  std::vector<int64_t> spikes(kCount, 0);
  const bool scene = options.despike == RAMAN_DENOISE_DESPIKE_SEQUENCE || options.despike == RAMAN_DENOISE_DESPIKE_MAP;
  if (scene) {
    // The scene call has no mode argument: width 0 makes it treat the spectra as a sequence.
    const int64_t width = options.despike == RAMAN_DENOISE_DESPIKE_MAP ? options.map_width : 0;
    EXPECT_EQ(raman_denoise_despike_scene(in.data(), kCount, kN, width, options.narrowest_band, despiked.data(),
                                          b.masks.data(), spikes.data()),
              RAMAN_DENOISE_OK);
  }
  // A scene is already despiked at this point, so the single calls run with despiking off;
  // otherwise spikes would be searched for a second time.
  const int single = scene ? RAMAN_DENOISE_DESPIKE_OFF : options.despike;
  for (int64_t k = 0; k < kCount; ++k) {
    const double *spectrum = despiked.data() + k * kN;
    // The scene call has already filled the masks. Passing null here keeps the single call from
    // writing over them.
    uint8_t *mask = scene ? nullptr : b.masks.data() + k * kN;
    EXPECT_EQ(raman_denoise_with_report(spectrum, single, options.narrowest_band, b.out.data() + k * kN, mask,
                                        &b.reports[k]),
              RAMAN_DENOISE_OK);
    // With despiking off, the single call knows nothing of the spikes the scene call removed, so
    // their number is put into the report afterwards.
    if (scene) b.reports[k].spikes_removed = spikes[k];
    // The intermediate raman_denoise leaves in its input, of the spectrum it got.
    Vector given(spectrum, spectrum + kN), out(kN);
    if (!scene && options.despike == RAMAN_DENOISE_DESPIKE_ALONE) {
      // The batch's intermediate belongs to the despiked spectrum. In this mode despiked still
      // holds the raw input, so the spectrum is despiked into given before raman_denoise sees it.
      EXPECT_EQ(raman_denoise_despike(spectrum, kN, options.narrowest_band, given.data(), nullptr, nullptr),
                RAMAN_DENOISE_OK);
    }
    // Called only for the intermediate it leaves in given; out is thrown away, since b.out already
    // holds the result of the call with a report.
    raman_denoise(given.data(), out.data());
    std::copy(given.begin(), given.end(), b.baseline_free.begin() + k * kN);
  }
  return b;
}

struct Mode {
  const char *name;
  raman_denoise_batch_options options;
};

// Covers each despiking mode, with an explicit band for one of them and a map whose last row is
// incomplete.
std::vector<Mode> modes() {
  return {{"off", despiking(RAMAN_DENOISE_DESPIKE_OFF)},
          {"alone", despiking(RAMAN_DENOISE_DESPIKE_ALONE)},
          {"alone, bands of 3 samples", despiking(RAMAN_DENOISE_DESPIKE_ALONE, 0, 3.0)},
          {"sequence", despiking(RAMAN_DENOISE_DESPIKE_SEQUENCE)},
          {"map of rows of 4, the last one short", despiking(RAMAN_DENOISE_DESPIKE_MAP, 4)}};
}

TEST(DespikingBatch, EverySpectrumEqualsTheSingleSpectrumCalls) {
  const Vector in = scene_spectra();
  for (const Mode &mode : modes()) {
    const Batch expected = expected_batch(in, mode.options);
    // These checks look at the input and not at the batch: they fail if the scene no longer
    // contains the special cases the comparison is meant to cover.
    EXPECT_EQ(expected.reports[3].peak_weight_safeguard, 1) << "the fixture: basalt";
    EXPECT_EQ(expected.reports[7].has_nan, 1) << "the fixture: NaN";
    if (mode.options.despike != RAMAN_DENOISE_DESPIKE_OFF) {
      EXPECT_GT(expected.reports[0].spikes_removed, 0) << "the fixture: spikes found";
    }
    for (const int threads : {1, 2, 7, 0}) {
      SCOPED_TRACE(std::string(mode.name) + ", " + std::to_string(threads) + " threads");
      // The options are copied so that the thread count changes while mode, width and band stay
      // those the expected batch was made with.
      raman_denoise_batch_options options = mode.options;
      options.threads = threads;
      Batch b = unwritten_batch();
      int64_t finished = -1;
      ASSERT_EQ(raman_denoise_batch_with_report(in.data(), kCount, b.out.data(), b.baseline_free.data(), &options,
                                                b.reports.data(), b.masks.data(), &finished),
                RAMAN_DENOISE_OK);
      EXPECT_EQ(finished, kCount);
      EXPECT_TRUE(same_bytes(b.out.data(), expected.out.data(), sizeof(double) * b.out.size()));
      EXPECT_TRUE(same_bytes(b.baseline_free.data(), expected.baseline_free.data(), sizeof(double) * b.out.size()));
      EXPECT_EQ(b.masks, expected.masks);
      // The reports must match too, including the spike counts, which in a scene come from the
      // first round and not from the denoising.
      EXPECT_TRUE(same_bytes(b.reports.data(), expected.reports.data(), sizeof(raman_denoise_report) * kCount));

      Vector plain(kCount * kN, kUnwritten);
      // The function without reports gets the same options and must give the same samples,
      // despiking included.
      ASSERT_EQ(raman_denoise_batch(in.data(), kCount, plain.data(), nullptr, &options, nullptr), RAMAN_DENOISE_OK);
      EXPECT_TRUE(same_bytes(plain.data(), expected.out.data(), sizeof(double) * plain.size()))
          << "raman_denoise_batch despikes as its options say";
    }
  }
}

// A map with rows at least as wide as the batch is one row, a sequence:
// the same results up to the largest width.
TEST(DespikingBatch, MapOfOneRowIsASequence) {
  const Vector in = scene_spectra();
  const Batch expected = expected_batch(in, despiking(RAMAN_DENOISE_DESPIKE_SEQUENCE));
  // A width equal to the count is the smallest that gives one row. The largest int64_t catches
  // arithmetic that overflows: rounding up with kCount + width - 1, for instance, would exceed the
  // range.
  for (const int64_t width : {kCount, std::numeric_limits<int64_t>::max()}) {
    const raman_denoise_batch_options options = despiking(RAMAN_DENOISE_DESPIKE_MAP, width);
    Batch b = unwritten_batch();
    ASSERT_EQ(raman_denoise_batch_with_report(in.data(), kCount, b.out.data(), b.baseline_free.data(), &options,
                                              b.reports.data(), b.masks.data(), nullptr),
              RAMAN_DENOISE_OK)
        << width;
    EXPECT_TRUE(same_bytes(b.out.data(), expected.out.data(), sizeof(double) * b.out.size())) << width;
    EXPECT_EQ(b.masks, expected.masks) << width;
    EXPECT_TRUE(same_bytes(b.reports.data(), expected.reports.data(), sizeof(raman_denoise_report) * kCount))
        << width;
  }
}

// Writing over the input must not change the result of any other spectrum, in the scene modes as
// well, where the batch passes over the spectra twice. Reports, masks and finished are null here,
// so the modes also have to work without them.
TEST(DespikingBatch, InPlaceAndWithoutOptionalOutputs) {
  const Vector in = scene_spectra();
  for (const Mode &mode : modes()) {
    const Batch expected = expected_batch(in, mode.options);
    Vector data = in;
    ASSERT_EQ(raman_denoise_batch_with_report(data.data(), kCount, data.data(), nullptr, &mode.options, nullptr,
                                              nullptr, nullptr),
              RAMAN_DENOISE_OK)
        << mode.name;
    EXPECT_TRUE(same_bytes(data.data(), expected.out.data(), sizeof(double) * data.size())) << mode.name << ": out == in";
    // The first call replaced data with the denoised spectra, so the input is restored before the
    // intermediate is written over it.
    data = in;
    Vector out(kCount * kN);
    ASSERT_EQ(raman_denoise_batch_with_report(data.data(), kCount, out.data(), data.data(), &mode.options, nullptr,
                                              nullptr, nullptr),
              RAMAN_DENOISE_OK)
        << mode.name;
    EXPECT_TRUE(same_bytes(data.data(), expected.baseline_free.data(), sizeof(double) * data.size()))
        << mode.name << ": baseline_free == in";
  }
}

// A scene runs twice over its spectra: progress counts 2 x count steps.
TEST(DespikingBatch, SceneProgressCountsBothRounds) {
  const Vector in = scene_spectra();
  for (const int mode : {RAMAN_DENOISE_DESPIKE_ALONE, RAMAN_DENOISE_DESPIKE_SEQUENCE}) {
    // Despiking alone is done together with the denoising of each spectrum and counts one step per
    // spectrum: 10 steps, against 20 for the sequence.
    const int64_t total = mode == RAMAN_DENOISE_DESPIKE_ALONE ? kCount : 2 * kCount;
    for (const int threads : {1, 3}) {
      ProgressLog log(total);
      raman_denoise_batch_options options = despiking(mode, 0, 0.0, threads);
      options.progress = record_progress;
      options.user = &log;
      Vector out(kCount * kN);
      ASSERT_EQ(raman_denoise_batch(in.data(), kCount, out.data(), nullptr, &options, nullptr), RAMAN_DENOISE_OK);
      EXPECT_FALSE(log.overlapped);
      EXPECT_FALSE(log.other_thread);
      EXPECT_FALSE(log.wrong_total) << mode;
      ASSERT_FALSE(log.done.empty());
      EXPECT_TRUE(std::is_sorted(log.done.begin(), log.done.end()));
      EXPECT_EQ(log.done.back(), total) << mode;
      if (mode == RAMAN_DENOISE_DESPIKE_SEQUENCE) {
        // One report must say exactly 10 of 20, with three threads as well. Elsewhere the counts
        // may skip values, but not over the border between the rounds.
        EXPECT_TRUE(std::find(log.done.begin(), log.done.end(), kCount) != log.done.end())
            << "the first round ends at count";
      }
    }
  }
}

// A scene has nothing finished until its second round, so finished is the number of steps beyond
// kCount and not the number of progress steps.
TEST(DespikingBatch, CancelledSceneKeepsAFinishedPrefix) {
  const Vector in = scene_spectra();
  const raman_denoise_batch_options sequence = despiking(RAMAN_DENOISE_DESPIKE_SEQUENCE);
  const Batch expected = expected_batch(in, sequence);
  struct Case {
    const char *name;
    int threads;
    int64_t cancel_at;
    int64_t finished;  // -1: at least 2, fewer than all
  };
  // Steps 1 to 10 are the despiking round and 11 to 20 the denoising round. A stop at 1 or at 10
  // leaves no spectrum finished, even though at 10 all of them are despiked. A stop at 12 leaves
  // two finished with one thread; with three, others may be under way and get finished as well, so
  // the number is not fixed.
  const Case cases[] = {
      {"in the first round", 1, 1, 0},
      {"at the end of the first round, every job claimed", 2, kCount, 0},
      {"in the second round, one thread", 1, kCount + 2, 2},
      {"in the second round, three threads", 3, kCount + 2, -1},
  };
  for (const Case &c : cases) {
    ProgressLog log(2 * kCount, c.cancel_at);
    raman_denoise_batch_options options = sequence;
    options.threads = c.threads;
    options.progress = record_progress;
    options.user = &log;
    Batch b = unwritten_batch();
    int64_t finished = -1;
    const int status = raman_denoise_batch_with_report(in.data(), kCount, b.out.data(), b.baseline_free.data(),
                                                       &options, b.reports.data(), b.masks.data(), &finished);
    // Where the number finished is not fixed, the expected status is derived from the number the
    // call reported; the other cases must be cancelled.
    ASSERT_EQ(status, c.finished < 0 ? status_after_cancel(finished, kCount) : RAMAN_DENOISE_ERROR_CANCELLED)
        << c.name;
    EXPECT_TRUE(finished_as_expected(finished, c.finished, kCount)) << c.name << ": " << finished;
    EXPECT_EQ(calls_from_cancel(log), 1) << c.name << ": no progress call after the one that cancelled";
    const Batch untouched = unwritten_batch();
    const auto written = static_cast<std::size_t>(finished) * kN;
    const std::size_t rest = kCount * kN - written;
    EXPECT_TRUE(same_bytes(b.out.data(), expected.out.data(), sizeof(double) * written)) << c.name;
    EXPECT_TRUE(same_bytes(b.out.data() + written, untouched.out.data(), sizeof(double) * rest)) << c.name;
    // untouched.out serves for baseline_free as well, since both have the same length and filler.
    EXPECT_TRUE(same_bytes(b.baseline_free.data() + written, untouched.out.data(), sizeof(double) * rest)) << c.name;
    EXPECT_TRUE(same_bytes(b.masks.data(), expected.masks.data(), written)) << c.name;
    // In the cases stopped during the first round this covers the whole mask array: spikes found
    // by then must not show in the caller's masks while no spectrum is finished.
    EXPECT_TRUE(same_bytes(b.masks.data() + written, untouched.masks.data(), rest)) << c.name;
    EXPECT_TRUE(same_bytes(b.reports.data(), expected.reports.data(), sizeof(raman_denoise_report) * finished))
        << c.name;
    // finished counts spectra, so it indexes the reports directly, without the factor kN that
    // samples and masks need.
    EXPECT_TRUE(same_bytes(b.reports.data() + finished, untouched.reports.data(),
                           sizeof(raman_denoise_report) * (kCount - finished)))
        << c.name;
  }
}

TEST(DespikingBatch, BadDespikingOptionsWriteNothing) {
  const Vector in = scene_spectra();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A map needs a positive width, so 0 is refused like -3. The NaN band has its own case because
  // band < 2 is false for NaN, so that comparison alone would let it pass.
  const Mode refused[] = {
      {"unknown mode", despiking(4)},
      {"negative mode", despiking(-1)},
      {"map without a width", despiking(RAMAN_DENOISE_DESPIKE_MAP, 0)},
      {"map of negative width", despiking(RAMAN_DENOISE_DESPIKE_MAP, -3)},
      {"alone, band below 2", despiking(RAMAN_DENOISE_DESPIKE_ALONE, 0, 1.5)},
      {"sequence, NaN band", despiking(RAMAN_DENOISE_DESPIKE_SEQUENCE, 0, nan)},
  };
  for (const Mode &mode : refused) {
    Batch b = unwritten_batch();
    int64_t finished = -1;
    EXPECT_EQ(raman_denoise_batch_with_report(in.data(), kCount, b.out.data(), b.baseline_free.data(), &mode.options,
                                              b.reports.data(), b.masks.data(), &finished),
              RAMAN_DENOISE_ERROR_BAD_ARGUMENT)
        << mode.name;
    EXPECT_EQ(finished, 0) << mode.name;
    // A refused call must leave the caller's arrays as they were, so they are compared with a
    // fresh set of fillers.
    const Batch untouched = unwritten_batch();
    EXPECT_TRUE(same_bytes(b.out.data(), untouched.out.data(), sizeof(double) * b.out.size())) << mode.name;
    EXPECT_EQ(b.masks, untouched.masks) << mode.name;
    EXPECT_TRUE(same_bytes(b.reports.data(), untouched.reports.data(), sizeof(raman_denoise_report) * kCount))
        << mode.name;
  }
  // What a mode does not use is not looked at.
  const Mode ignored[] = {
      {"off with a band below 2", despiking(RAMAN_DENOISE_DESPIKE_OFF, 0, 1.5)},
      {"sequence with a negative map width", despiking(RAMAN_DENOISE_DESPIKE_SEQUENCE, -5)},
  };
  // The same kind of values that are refused above must be accepted here, because the mode given
  // with them does not use them: a band of 1.5 with despiking off, a negative width for a
  // sequence.
  for (const Mode &mode : ignored) {
    Vector out(kCount * kN);
    EXPECT_EQ(raman_denoise_batch(in.data(), kCount, out.data(), nullptr, &mode.options, nullptr), RAMAN_DENOISE_OK)
        << mode.name;
  }
  // An empty scene is an empty batch.
  ProgressLog log(0);
  // The mode and width are valid, so the status depends on the count of 0 alone. No progress call
  // may come, not even one saying 0 of 0, and the single double passed as output must keep its
  // filler.
  raman_denoise_batch_options options = despiking(RAMAN_DENOISE_DESPIKE_MAP, 3);
  options.progress = record_progress;
  options.user = &log;
  double out = kUnwritten;
  EXPECT_EQ(raman_denoise_batch_with_report(in.data(), 0, &out, nullptr, &options, nullptr, nullptr, nullptr),
            RAMAN_DENOISE_OK);
  EXPECT_TRUE(log.done.empty());
  EXPECT_EQ(out, kUnwritten);
}

}  // namespace
