// raman_denoise_batch called from a thread with the documented minimum
// stack (the calling thread is one of the workers).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "small_stack.h"
#include "spiked_spectra.h"
#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

// Runs batch and single denoising calls on a thread with a small stack and checks that they
// succeed there. The expected values come first, from calls on the ordinary test thread, and the
// same input then goes through small_stack::run. One thread makes the small stack carry all the
// work, two add a started worker. The status begins at -100, so a call that never ran does not
// look like a result.
TEST(SmallStack, BatchRunsOnTheDocumentedMinimum) {
  std::vector<double> in, lone_out;
  for (std::uint64_t seed = 12; seed <= 15; ++seed) {
    std::vector<double> spectrum = synthetic::make(seed).noisy, out(spectrum.size());
    in.insert(in.end(), spectrum.begin(), spectrum.end());
    raman_denoise(spectrum.data(), out.data());
    lone_out.insert(lone_out.end(), out.begin(), out.end());
  }
  for (const int threads : {1, 2}) {
    std::vector<double> out(in.size());
    int status = -100;
    raman_denoise_batch_options options{};
    options.threads = threads;
    ASSERT_TRUE(small_stack::run([&] { status = raman_denoise_batch(in.data(), 4, out.data(), nullptr, &options, nullptr); }));
    ASSERT_EQ(status, RAMAN_DENOISE_OK) << threads;
    for (std::size_t i = 0; i < out.size(); ++i) {
      // Compares bit patterns, since == would take 0.0 and -0.0 for equal and a NaN for different
      // from itself.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(out[i]), std::bit_cast<std::uint64_t>(lone_out[i])) << threads << ", " << i;
    }
  }
}

// Despiking (alone and as a scene) and the reports need no more stack.
TEST(SmallStack, DespikingBatchAndSingleReportRunOnTheDocumentedMinimum) {
  const std::vector<double> in = spiked::scene(4, 12);
  for (const int mode : {RAMAN_DENOISE_DESPIKE_ALONE, RAMAN_DENOISE_DESPIKE_MAP}) {
    raman_denoise_batch_options options{};
    options.threads = 2;
    options.despike = mode;
    // Four spectra at width 2 form a map of two rows, so each spectrum has neighbours in both
    // directions.
    options.map_width = 2;
    std::vector<double> expected(in.size()), out(in.size());
    std::vector<raman_denoise_report> reports(4);
    // The reference run has the same options but no reports, so the comparison below also shows
    // that asking for reports leaves the output unchanged.
    ASSERT_EQ(raman_denoise_batch(in.data(), 4, expected.data(), nullptr, &options, nullptr), RAMAN_DENOISE_OK);
    int status = -100;
    ASSERT_TRUE(small_stack::run([&] {
      status = raman_denoise_batch_with_report(in.data(), 4, out.data(), nullptr, &options, reports.data(), nullptr,
                                               nullptr);
    }));
    ASSERT_EQ(status, RAMAN_DENOISE_OK) << mode;
    EXPECT_EQ(out, expected) << mode;
  }
  std::vector<double> out(RAMAN_DENOISE_SAMPLES);
  raman_denoise_report report;
  int status = -100;
  ASSERT_TRUE(small_stack::run([&] {
    // The single call reads just the first spectrum of the scene.
    status = raman_denoise_with_report(in.data(), RAMAN_DENOISE_DESPIKE_ALONE, 0.0, out.data(), nullptr, &report);
  }));
  EXPECT_EQ(status, RAMAN_DENOISE_OK);
}

}  // namespace
