// raman_denoise from many threads at once: every call returns the bits of a
// lone call (no storage is shared between calls).
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

constexpr int kN = RAMAN_DENOISE_SAMPLES;
using Vector = std::vector<double>;

bool same_bits(const Vector &a, const Vector &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  }
  return true;
}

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
  std::atomic<int> ready{0};
  std::atomic<int> differing{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Start together, so that the calls overlap.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int call = 0; call < kCallsPerThread; ++call) {
        const Lone &s = spectra[static_cast<std::size_t>(t + call) % spectra.size()];
        Vector work = s.in, out(kN);
        raman_denoise(work.data(), out.data());
        if (!same_bits(out, s.out) || !same_bits(work, s.intermediate)) differing.fetch_add(1);
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(differing.load(), 0) << "of " << kThreads * kCallsPerThread << " calls";
}

}  // namespace
