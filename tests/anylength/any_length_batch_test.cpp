// raman_denoise_any_length_batch against lone raman_denoise_any_length
// calls: the same bits for every spectrum whatever the thread count and
// however the work memory is reused, the aliasing it allows, progress and
// cancellation, and every error status (an empty batch checks its length and
// axis too).



#include "axes.h"
#include "progress_log.h"
#include "same_bits.h"
#include "spectrum_of_length.h"
#include "wavelet_smooth_jni/any_length.h"
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

using Vector = std::vector<double>;
// Planted in one spectrum of each stack and in one axis of the error table. A NaN compares unequal
// even to itself, so output that may hold one has to be checked by its bits and not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Marks output that must not be written.
constexpr double kUnwritten = -1234.5;

// Compares bit patterns, so a NaN or any other stray value counts as written. An empty range gives
// true, which the cancellation test relies on when the whole batch finished and no tail is left to
// check.
bool all_unwritten(const double *a, int64_t n) {
  return std::all_of(a, a + n, [](double v) {
    return std::bit_cast<std::uint64_t>(v) == std::bit_cast<std::uint64_t>(kUnwritten);
  });
}

// Options with every other field zero (no despiking).
raman_denoise_batch_options batch_options(int threads, raman_denoise_progress_fn progress = nullptr,
                                          void *user = nullptr) {
  // The thread count goes in unchecked, so a test can pass 0 for every CPU or -1, which the batch
  // call has to refuse.
  raman_denoise_batch_options options{};
  options.threads = threads;
  options.progress = progress;
  options.user = user;
  return options;
}

using axes::equally_spaced;
using axes::uneven;

// Spectra of one length and axis, one after the other, and what lone calls
// make of each.  A spectrum holding a NaN (whose call leaves the work memory
// half used) sits between ordinary ones, and a constant one follows.
struct Stack {
  // Samples per spectrum; spectrum k occupies values k * n up to (k + 1) * n of both in and
  // expected.
  int64_t n = 0;
  int64_t count = 0;
  Vector axis;  // empty: equally spaced (NULL)
  Vector in, expected;
  // Worked out at each call and not stored, so a copied Stack points at its own axis. The pointer
  // holds only while that Stack lives and its axis is not resized.
  const double *axis_or_null() const { return axis.empty() ? nullptr : axis.data(); }
};

// Builds eight spectra: seven seeded ones, of which index 3 gets a NaN, and a constant one at
// index 7. The expected results come from lone calls made here, so the batch tests compare two
// ways of calling the library and need no stored numbers.
Stack stack_of(int64_t n, Vector axis) {
  Stack s;
  s.n = n;
  s.axis = std::move(axis);
  std::vector<Vector> spectra;
  // Seeds run from 1 to 7 and the length adds ten times itself, so no two spectra of different
  // lengths share a seed: length 300 uses 3001 to 3007, length 1501 uses 15011 to 15017.
  for (std::uint64_t seed = 1; seed <= 7; ++seed) spectra.push_back(testing_spectra::of_length(n, seed + 10 * n));
  // Three seeded spectra and the constant one still follow this one, so anything the NaN leaves
  // behind in reused work memory would show in their bits.
  spectra[3][n / 2] = kNaN;
  spectra.push_back(Vector(n, 42.5));
  s.count = static_cast<int64_t>(spectra.size());
  for (const Vector &spectrum : spectra) {
    Vector out(n);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a Stack. The spectrum with the NaN must report OK too: a bad sample is no
    // error status.
    EXPECT_EQ(raman_denoise_any_length(spectrum.data(), s.axis_or_null(), n, out.data()), RAMAN_DENOISE_OK);
    s.in.insert(s.in.end(), spectrum.begin(), spectrum.end());
    s.expected.insert(s.expected.end(), out.begin(), out.end());
  }
  return s;
}

// Each way a spectrum is brought to the pipeline.
struct Shape {
  const char *name;
  int64_t n;
  // Empty stands for no axis; otherwise it holds n values, one per sample.
  Vector axis;
};

std::vector<Shape> shapes() {
  Vector falling = uneven(2000);
  std::reverse(falling.begin(), falling.end());
  return {{"refined grid, no axis", 300, {}},
          {"refined grid, uneven axis", 300, uneven(300)},
          {"the pipeline's own 1501", 1501, equally_spaced(1501, 100.0, 2.0)},
          {"two windows, descending uneven axis", 2000, falling}};
}

// Runs each shape with one, two, seven and all CPUs' worth of threads. With eight spectra, seven
// threads leave about one spectrum to each, while one thread has to take all eight in the same
// work memory.
TEST(AnyLengthBatch, EverySpectrumEqualsALoneCall) {
  for (const Shape &shape : shapes()) {
    const Stack s = stack_of(shape.n, shape.axis);
    for (const int threads : {1, 2, 7, 0}) {
      // A separate copy goes to the call, so s.in stays as the reference for checking that the
      // input was not changed.
      const Vector in = s.in;
      // Made anew and filled with the marker for each thread count, so results left from an
      // earlier round cannot pass for this one's.
      Vector out(in.size(), kUnwritten);
      const raman_denoise_batch_options options = batch_options(threads);
      // Starts at a value no finished batch can report, so the check below also proves that the
      // call stored its count.
      int64_t finished = -1;
      ASSERT_EQ(raman_denoise_any_length_batch(in.data(), s.axis_or_null(), s.n, s.count, out.data(), &options,
                                               &finished),
                RAMAN_DENOISE_OK)
          << shape.name << ", threads " << threads;
      EXPECT_EQ(finished, s.count);
      EXPECT_TRUE(same_bits(in.data(), s.in.data(), static_cast<int64_t>(in.size()))) << "the input is read only";
      // Compared one spectrum at a time so that a failure names the spectrum: a fault at index 4,
      // just after the NaN, points elsewhere than one at index 0.
      for (int64_t k = 0; k < s.count; ++k) {
        EXPECT_TRUE(same_bits(&out[k * s.n], &s.expected[k * s.n], s.n))
            << shape.name << ", threads " << threads << ", spectrum " << k;
      }
    }
  }
}

// The expected bits were made with separate buffers, so a result stored before its input, or the
// shared axis, has been fully used shows up as a difference.
TEST(AnyLengthBatch, InPlaceAndAxisInsideTheOutput) {
  for (const Shape &shape : shapes()) {
    const Stack s = stack_of(shape.n, shape.axis);
    const raman_denoise_batch_options options = batch_options(3);
    // out == in.
    Vector data = s.in;
    // Three threads write results while others are still reading, so each result may touch only
    // its own spectrum's range. The null last argument shows that the finished count is optional.
    ASSERT_EQ(raman_denoise_any_length_batch(data.data(), s.axis_or_null(), s.n, s.count, data.data(), &options,
                                             nullptr),
              RAMAN_DENOISE_OK);
    EXPECT_TRUE(same_bits(data.data(), s.expected.data(), static_cast<int64_t>(data.size())))
        << shape.name << ": results in place";
    // Without an axis there is nothing to place inside the output, so the first shape ends here
    // and the other three go on.
    if (s.axis.empty()) continue;
    // The axis stored where the last spectrum's result goes.
    Vector out(s.in.size(), kUnwritten);
    // The axis is as long as one spectrum and fills the last slot exactly: for n = 300 that is
    // values 2100 to 2399 of 2400.
    double *last = &out[(s.count - 1) * s.n];
    std::copy(s.axis.begin(), s.axis.end(), last);
    // With three threads the last spectrum may be done while others are still in work, so its
    // result must not spoil the axis for them.
    ASSERT_EQ(raman_denoise_any_length_batch(s.in.data(), last, s.n, s.count, out.data(), &options, nullptr),
              RAMAN_DENOISE_OK);
    EXPECT_TRUE(same_bits(out.data(), s.expected.data(), static_cast<int64_t>(out.size())))
        << shape.name << ": axis overwritten by a result";
  }
}

TEST(AnyLengthBatch, ProgressOnTheCallingThreadAndCancelKeepsAFinishedPrefix) {
  // Four copies of a stack, so that a batch on several threads is mostly
  // far from done when it is cancelled after two spectra.
  const Stack one = stack_of(300, uneven(300));
  Stack s = one;
  // Appends from the untouched stack and not from s itself, since inserting a vector's own range
  // into it is undefined once it reallocates. Three rounds bring the 8 spectra to 32.
  for (int copy = 1; copy < 4; ++copy) {
    s.in.insert(s.in.end(), one.in.begin(), one.in.end());
    s.expected.insert(s.expected.end(), one.expected.begin(), one.expected.end());
    s.count += one.count;
  }
  struct Case {
    const char *name;
    int threads;
    // Count of finished spectra at which the log asks to stop; -1 lets the batch run to its end.
    int64_t cancel_at;
    int64_t finished;  // -1: at least 2 (finished_as_expected)
  };
  // On one thread a cancel after two spectra leaves exactly two. On three threads the others may
  // finish more before they notice, so that row fixes only a lower bound.
  const Case cases[] = {{"one thread, to the end", 1, -1, s.count},
                        {"every CPU, to the end", 0, -1, s.count},
                        {"one thread, cancelled after two", 1, 2, 2},
                        {"three threads, cancelled after two", 3, 2, -1}};
  for (const Case &c : cases) {
    ProgressLog log;
    // Handed to the log so that it can notice a callback given a different total.
    log.total = s.count;
    log.cancel_at = c.cancel_at;
    Vector out(s.in.size(), kUnwritten);
    const raman_denoise_batch_options options = batch_options(c.threads, record_progress, &log);
    int64_t finished = -1;
    const int status = raman_denoise_any_length_batch(s.in.data(), s.axis_or_null(), s.n, s.count, out.data(),
                                                      &options, &finished);
    // Stops the test on failure, because finished sets the pointer offset and lengths used below,
    // and a wild value would read outside the output.
    ASSERT_TRUE(finished_as_expected(finished, c.finished, s.count)) << c.name << ": " << finished;
    // The expected status follows from the count actually finished and not from the case, since a
    // batch on several threads may complete although a cancel was asked for.
    EXPECT_EQ(status, status_after_cancel(finished, s.count)) << c.name << ": " << finished << " finished";
    EXPECT_FALSE(log.other_thread) << c.name;
    EXPECT_FALSE(log.wrong_total) << c.name;
    ASSERT_FALSE(log.done.empty()) << c.name;
    // Equal neighbours pass: the reported counts may repeat but may not fall.
    EXPECT_TRUE(std::is_sorted(log.done.begin(), log.done.end())) << c.name;
    if (c.cancel_at < 0) {
      EXPECT_EQ(log.done.back(), s.count) << c.name;
    } else {
      // The counts are in order, so exactly one entry of 2 or more means that the first report to
      // reach two was also the last. The logs 1, 2 and 1, 3 pass; 1, 2, 3 fails.
      EXPECT_EQ(std::count_if(log.done.begin(), log.done.end(), [](int64_t d) { return d >= 2; }), 1)
          << c.name << ": no progress call after the one that cancelled";
    }
    // Counted in values: two finished spectra of 300 samples make a prefix of 600 out of 9600. All
    // after it must still hold the marker, so a spectrum completed out of turn beyond the prefix
    // may not show in the output.
    const int64_t prefix = finished * s.n;
    EXPECT_TRUE(same_bits(out.data(), s.expected.data(), prefix)) << c.name;
    EXPECT_TRUE(all_unwritten(out.data() + prefix, static_cast<int64_t>(out.size()) - prefix)) << c.name;
  }
}

TEST(AnyLengthBatch, EmptyBatchDoesNothing) {
  ProgressLog log;
  const Vector axis = uneven(100);
  // Single values suffice because a count of 0 reads and writes no samples, but real addresses are
  // needed: a null output is refused even for an empty batch.
  double in = 1.0, out = kUnwritten;
  const raman_denoise_batch_options options = batch_options(0, record_progress, &log);
  int64_t finished = -1;
  EXPECT_EQ(raman_denoise_any_length_batch(&in, axis.data(), 100, 0, &out, &options, &finished), RAMAN_DENOISE_OK);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(log.done.empty());
  EXPECT_EQ(out, kUnwritten);
}

TEST(AnyLengthBatch, BadArgumentsReturnTheirStatusAndWriteNothing) {
  const int64_t n = 64;
  const Stack s = stack_of(n, {});
  // The regular axis is 100, 101, 102 and so on, so index 10 would hold 110 before it is replaced.
  auto axis_with = [&](int64_t index, double value) {
    Vector axis = equally_spaced(n, 100.0, 1.0);
    axis[index] = value;
    return axis;
  };
  // Steps of 1e300 and one of the smallest double: unequal beyond scaling.
  Vector too_uneven = equally_spaced(n, 0.0, 1e300);
  // The axis stays finite (its largest value is about 6.3e301) and still rises, so it passes the
  // finite, repeated and direction checks. Only the spread of its steps, about 5e-324 beside
  // 2e300, can get it refused.
  too_uneven[1] = 4.9406564584124654e-324;
  const Vector nan_axis = axis_with(40, kNaN);
  // Index 9 already holds 109, so two neighbours are equal.
  const Vector repeated = axis_with(10, 109.0);
  // Below its neighbour 109 and equal to no other value, so it breaks the direction without being
  // a repeat.
  const Vector turning = axis_with(10, 105.5);
  const raman_denoise_batch_options negative_threads = batch_options(-1);
  raman_denoise_batch_options despiking{};
  despiking.despike = RAMAN_DENOISE_DESPIKE_ALONE;
  // One spectrum of 64 doubles is 512 bytes. With 64-bit addresses the division gives 2^54 - 1,
  // and one more spectrum makes 2^63 bytes, just past PTRDIFF_MAX.
  const int64_t beyond_addresses = PTRDIFF_MAX / (8 * n) + 1;
  struct Case {
    const char *name;
    bool null_in, null_out;
    int64_t n, count;
    const Vector *axis;
    const raman_denoise_batch_options *options;
    int status;
  };
  // Several rows fix which status wins when more than one could apply: a turning axis comes before
  // a negative count, and an empty batch still has its pointers, length and axis checked.
  const Case cases[] = {
      {"null input", true, false, n, 2, nullptr, nullptr, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output", false, true, n, 2, nullptr, nullptr, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output, empty batch", false, true, n, 0, nullptr, nullptr, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"too short", false, false, n - 1, 2, nullptr, nullptr, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"too short, empty batch", false, false, 0, 0, nullptr, nullptr, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"too long", false, false, RAMAN_DENOISE_ANY_LENGTH_MAX_SAMPLES + 1, 0, nullptr, nullptr,
       RAMAN_DENOISE_ERROR_TOO_LONG},
      {"NaN on the axis, empty batch", false, false, n, 0, &nan_axis, nullptr, RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE},
      {"repeated axis value", false, false, n, 2, &repeated, nullptr, RAMAN_DENOISE_ERROR_AXIS_REPEATED},
      {"axis turns back, empty batch", false, false, n, 0, &turning, nullptr,
       RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC},
      {"axis turns back, negative count", false, false, n, -1, &turning, nullptr,
       RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC},
      {"negative count", false, false, n, -1, nullptr, nullptr, RAMAN_DENOISE_ERROR_BAD_COUNT},
      {"negative threads", false, false, n, 2, nullptr, &negative_threads, RAMAN_DENOISE_ERROR_BAD_THREADS},
      {"despiking asked for", false, false, n, 2, nullptr, &despiking, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"count x n beyond the address space", false, false, n, beyond_addresses, nullptr, nullptr,
       RAMAN_DENOISE_ERROR_TOO_LONG},
      {"the largest count", false, false, n, INT64_MAX, nullptr, nullptr, RAMAN_DENOISE_ERROR_TOO_LONG},
      {"the largest length", false, false, INT64_MAX, 2, nullptr, nullptr, RAMAN_DENOISE_ERROR_TOO_LONG},
      {"axis too uneven", false, false, n, 2, &too_uneven, nullptr, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"axis too uneven, empty batch", false, false, n, 0, &too_uneven, nullptr, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
  };
  for (const Case &c : cases) {
    // Room for the two spectra that most rows ask for, so a call that wrongly went ahead would
    // leave its traces here.
    Vector out(2 * n, kUnwritten);
    int64_t finished = -1;
    const int status = raman_denoise_any_length_batch(c.null_in ? nullptr : s.in.data(),
                                                      c.axis ? c.axis->data() : nullptr, c.n, c.count,
                                                      c.null_out ? nullptr : out.data(), c.options, &finished);
    EXPECT_EQ(status, c.status) << c.name;
    // The count must be stored as 0 on errors as well; leaving the -1 untouched fails.
    EXPECT_EQ(finished, 0) << c.name;
    EXPECT_TRUE(all_unwritten(out.data(), 2 * n)) << c.name;
    // Compares the characters, so each status in the table needs a text of its own and not the
    // fallback.
    EXPECT_STRNE(raman_denoise_status_text(status), "unknown status code") << c.name;
  }
  EXPECT_EQ(raman_denoise_any_length_batch(nullptr, nullptr, n, 1, nullptr, nullptr, nullptr),
            RAMAN_DENOISE_ERROR_NULL_POINTER)
      << "finished may be null";
}

// Out of the concurrency suite: the sanitizers' allocators need to be told
// to return null for an allocation this large.
TEST(AnyLengthBatchMemory, OutOfMemoryWritesNothing) {
  // The longest spectrum needs some 64 TiB of work memory per worker, which
  // a kernel that checks commitments refuses at once.
  std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
  // Stays 0 if the file cannot be opened, as the extraction then fails and leaves it alone. The
  // test then runs and is not skipped.
  int mode = 0;
  if (overcommit >> mode && mode == 1) {
    GTEST_SKIP() << "the kernel grants any allocation (vm.overcommit_memory = 1)";
  }
  const Vector in(16, 1.0);  // never read: the allocation fails first
  Vector out(16, kUnwritten);
  int64_t finished = -1;
  // One thread, then several, since each worker needs its own work memory and a refusal has to be
  // reported the same way in both settings.
  for (const int threads : {1, 4}) {
    const raman_denoise_batch_options options = batch_options(threads);
    EXPECT_EQ(raman_denoise_any_length_batch(in.data(), nullptr, RAMAN_DENOISE_ANY_LENGTH_MAX_SAMPLES, 4,
                                             out.data(), &options, &finished),
              RAMAN_DENOISE_ERROR_OUT_OF_MEMORY)
        << threads;
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(all_unwritten(out.data(), 16));
  }
}

}  // namespace
