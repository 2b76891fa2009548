// polyfit from several threads at once: each fit returns the bits of a lone
// fit (its work storage is the caller's stack, never shared).
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni.h"

namespace {

TEST(ConcurrentPolyfit, EqualsLoneFits) {
  struct Fit {
    std::vector<double> x, y;
    double p[4];
  };
  std::vector<Fit> fits;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const int n = 200 * static_cast<int>(seed) + 1;
    Fit f{reference::Random(seed).uniform_vector(n, -1.7, 1.7), reference::Random(seed + 50).uniform_vector(n), {}};
    const int32_T size[2] = {1, n};
    polyfit(f.x.data(), size, f.y.data(), size, f.p);
    fits.push_back(f);
  }
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::atomic<int> differing{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int round = 0; round < 20; ++round) {
        const Fit &f = fits[static_cast<std::size_t>(t + round) % fits.size()];
        const int32_T size[2] = {1, static_cast<int32_T>(f.x.size())};
        double p[4];
        polyfit(f.x.data(), size, f.y.data(), size, p);
        for (int j = 0; j < 4; ++j) {
          if (std::bit_cast<std::uint64_t>(p[j]) != std::bit_cast<std::uint64_t>(f.p[j])) differing.fetch_add(1);
        }
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(differing.load(), 0);
}

}  // namespace
