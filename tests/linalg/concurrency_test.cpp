// polyfit from several threads at once: each fit returns the bits of a lone
// fit (its work storage is the caller's stack, never shared).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "reference.h"
#include "run_together.h"
#include "same_bits.h"
#include "wavelet_smooth_jni/blocks.h"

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
  std::atomic<int> differing{0};
  run_together(8, [&](int t) {
    for (int round = 0; round < 20; ++round) {
      const Fit &f = fits[static_cast<std::size_t>(t + round) % fits.size()];
      const int32_T size[2] = {1, static_cast<int32_T>(f.x.size())};
      double p[4];
      polyfit(f.x.data(), size, f.y.data(), size, p);
      if (!same_bits(p, f.p, 4)) differing.fetch_add(1);
    }
  });
  EXPECT_EQ(differing.load(), 0);
}

}  // namespace
