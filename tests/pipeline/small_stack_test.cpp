// raman_denoise on a thread with the documented minimum stack.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "small_stack.h"
#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

// Denoises the same synthetic spectrum twice, first on the test's own thread and then inside
// small_stack::run, and requires both runs to leave the same bits in the output and in the input
// buffer.
TEST(SmallStack, DenoiseRunsOnTheDocumentedMinimum) {
  const std::vector<double> spectrum = synthetic::make(11).noisy;
  std::vector<double> lone_in = spectrum, lone_out(spectrum.size());
  raman_denoise(lone_in.data(), lone_out.data());

  std::vector<double> in = spectrum, out(spectrum.size());
  ASSERT_TRUE(small_stack::run([&] { raman_denoise(in.data(), out.data()); }))
      << "a thread of " << small_stack::stack_bytes() << " bytes of stack";
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Compared as integers, so a NaN equals the same NaN and -0.0 differs from 0.0.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(out[i]), std::bit_cast<std::uint64_t>(lone_out[i])) << i;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(in[i]), std::bit_cast<std::uint64_t>(lone_in[i])) << i;
  }
}

}  // namespace
