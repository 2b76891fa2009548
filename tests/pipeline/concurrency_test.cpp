// raman_denoise from many threads at once: every call returns the bits of a
// lone call (no storage is shared between calls).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "run_together.h"
#include "same_bits.h"
#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

// Denoises eight spectra one after another, then repeats the calls from sixteen threads and
// compares both the output and the overwritten input bit for bit; the threads only read the stored
// results and share one atomic counter.
constexpr int kN = RAMAN_DENOISE_SAMPLES;
using Vector = std::vector<double>;

struct Lone {
  Vector in, out, intermediate;
};

TEST(ConcurrentDenoise, SixteenThreadsEqualLoneCalls) {
  std::vector<Lone> spectra;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    Lone s{synthetic::make(seed, 0.25 * seed).noisy, Vector(kN), {}};
    s.intermediate = s.in;
    raman_denoise(s.intermediate.data(), s.out.data());
    spectra.push_back(s);
  }

  constexpr int kThreads = 16;
  constexpr int kCallsPerThread = 3;
  std::atomic<int> differing{0};
  run_together(kThreads, [&](int t) {
    for (int call = 0; call < kCallsPerThread; ++call) {
      // Each thread starts at another offset: thread 3 takes spectra 3, 4 and 5, and thread 11 the
      // same ones, so equal and different inputs can overlap.
      const Lone &s = spectra[static_cast<std::size_t>(t + call) % spectra.size()];
      Vector work = s.in, out(kN);
      raman_denoise(work.data(), out.data());
      if (!same_bits(out, s.out) || !same_bits(work, s.intermediate)) differing.fetch_add(1);
    }
  });
  EXPECT_EQ(differing.load(), 0) << "of " << kThreads * kCallsPerThread << " calls";
}

}  // namespace
