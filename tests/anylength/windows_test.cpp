// Window layout, fade weights, and the cross-fade against the windows'
// own raman_denoise results.
#include "anylength/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "pipeline/stages.h"
#include "same_bits.h"
#include "spectrum_of_length.h"
#include "wavelet_smooth_jni/pipeline.h"

namespace {

using Vector = std::vector<double>;
// Both window buffers and the lone pipeline runs have this length, so sample j of the grid is
// sample j - layout.start(k) of window k. The window bounds in these tests and the basalt fixture
// count on it being 1501.
constexpr int64_t kW = wsj::kWindowLength;

TEST(Windows, LayoutCoversTheGridWithTheFewestWindows) {
  // Neighbours a longest stride apart share exactly the minimum overlap; any longer stride would
  // leave them too little to fade over.
  const int64_t longest_stride = kW - wsj::kMinimumOverlap;
  for (int64_t m : {int64_t{1501}, int64_t{1502}, int64_t{2490}, int64_t{2491}, int64_t{2803},
                    int64_t{3002}, int64_t{8192}, int64_t{1} << 41}) {
    const wsj::WindowLayout layout = wsj::window_layout(m);
    const int64_t travel = m - kW;
    // Rounds travel / longest_stride up, which is the smallest number of strides that reaches the
    // end. For m = 1501 the travel is 0, so the quotient is 0 and a single window is expected.
    EXPECT_EQ(layout.count - 1, (travel + longest_stride - 1) / longest_stride) << m;
    EXPECT_EQ(layout.start(0), 0) << m;
    EXPECT_EQ(layout.start(layout.count - 1), travel) << m;
    // Neighbours overlap by at least the minimum; for the longest grids
    // the first and last few neighbours stand for all.
    const int64_t probes[] = {1, 2, layout.count / 2, layout.count - 2, layout.count - 1};
    for (int64_t k : probes) {
      // Short layouts make some probes fall outside: with one window they are 1, 2, 0, -1 and 0,
      // and all are skipped. Repeated probes only repeat a check.
      if (k < 1 || k >= layout.count) continue;
      const int64_t stride = layout.start(k) - layout.start(k - 1);
      EXPECT_GT(stride, 0) << m << ", window " << k;
      EXPECT_LE(stride, longest_stride) << m << ", window " << k;
    }
  }
}

TEST(Windows, FadeWeightIsZeroNearTheNewEdgeOneNearTheOldAndRisesBetween) {
  for (int64_t overlap : {wsj::kMinimumOverlap, int64_t{700}, int64_t{1500}}) {
    // Starting from 0 makes the first weight of the ramp strictly positive, since it must exceed
    // the previous one.
    double previous = 0.0;
    for (int64_t p = 0; p < overlap; ++p) {
      const double v = wsj::fade_weight(p, overlap);
      if (p < wsj::kFadeMargin) {
        ASSERT_EQ(v, 0.0) << overlap << " at " << p;
      } else if (p >= overlap - wsj::kFadeMargin) {
        ASSERT_EQ(v, 1.0) << overlap << " at " << p;
      } else {
        ASSERT_GT(v, previous) << overlap << " at " << p;
        ASSERT_LT(v, 1.0) << overlap << " at " << p;
        // Point symmetric about the middle of the ramp.
        ASSERT_NEAR(v + wsj::fade_weight(overlap - 1 - p, overlap), 1.0, 4 * DBL_EPSILON);
      }
      previous = v;
    }
  }
}

TEST(Windows, ResultTakesEachWindowWhereItAloneCountsAndBlendsBetween) {
  // 3002 samples: windows [0, 1501), [750, 2251), [1501, 3002).
  const int64_t m = 3002;
  const Vector samples = testing_spectra::of_length(m, 5);
  Vector result(m), window_in(kW), window_out(kW);
  const wsj::Borrowed<wsj::PipelineWork> pipeline(wsj::pipeline_work_pool);
  wsj::denoise_in_windows(samples.data(), m, result.data(), window_in.data(), window_out.data(),
                          *pipeline);

  const wsj::WindowLayout layout = wsj::window_layout(m);
  ASSERT_EQ(layout.count, 3);
  std::vector<Vector> alone;
  for (int64_t k = 0; k < layout.count; ++k) {
    // A copy is needed because raman_denoise leaves its intermediate in its input, and
    // neighbouring windows share samples that must still be raw when the next one is cut out.
    Vector in(samples.begin() + layout.start(k), samples.begin() + layout.start(k) + kW);
    Vector out(kW);
    raman_denoise(in.data(), out.data());
    alone.push_back(out);
  }
  for (int64_t j = 0; j < m; ++j) {
    // The latest window covering j, and the one before it if it covers j too.
    int64_t k = layout.count - 1;
    while (layout.start(k) > j) --k;
    const double latest = alone[k][j - layout.start(k)];
    // Two windows at most cover a sample here: window 0 ends at 1501, just where window 2 begins.
    // For j = 800, k is 1 and window 0 reaches past 800, so the sample is shared; j = 700 lies in
    // window 0 alone.
    const bool shared = k > 0 && j < layout.start(k - 1) + kW;
    if (!shared) {
      ASSERT_TRUE(same_bits(result[j], latest)) << j;
      continue;
    }
    const double earlier = alone[k - 1][j - layout.start(k - 1)];
    // Distances from the two ends of the overlap, both 0 at the edge itself. For j = 800 they are
    // 800 - 750 = 50 and 0 + 1501 - 1 - 800 = 700.
    const int64_t from_new_edge = j - layout.start(k);
    const int64_t to_old_edge = layout.start(k - 1) + kW - 1 - j;
    if (from_new_edge < wsj::kFadeMargin) {
      ASSERT_TRUE(same_bits(result[j], earlier)) << j;
    } else if (to_old_edge < wsj::kFadeMargin) {
      ASSERT_TRUE(same_bits(result[j], latest)) << j;
    } else {
      // Inside the ramp only the bounds are checked: a weight between 0 and 1 cannot take the
      // blend outside the two window results. The weights have their own test above.
      ASSERT_GE(result[j], std::min(earlier, latest)) << j;
      ASSERT_LE(result[j], std::max(earlier, latest)) << j;
    }
  }
}

TEST(Windows, OneWindowIsThePipelinesOwnResult) {
  Vector samples = testing_spectra::of_length(kW, 6);
  Vector result(kW), window_in(kW), window_out(kW), expected(kW);
  const wsj::Borrowed<wsj::PipelineWork> pipeline(wsj::pipeline_work_pool);
  wsj::denoise_in_windows(samples.data(), kW, result.data(), window_in.data(), window_out.data(),
                          *pipeline);
  // This has to come after denoise_in_windows, because raman_denoise overwrites samples with its
  // intermediate.
  raman_denoise(samples.data(), expected.data());
  for (int64_t j = 0; j < kW; ++j) ASSERT_TRUE(same_bits(result[j], expected[j])) << j;
}

// The safeguard flag is the OR of the windows' own flags, each window run
// through the traced pipeline alone.  The measured basalt spectrum (its
// heavily smoothed signal has no positive value) fills the middle window of
// one grid.
TEST(Windows, TellWhetherAnyWindowTookThePeakWeightSafeguard) {
  std::ifstream file(std::string(WSJ_TEST_DATA_DIR) + "/rock_basalt_ipgp_G2_phase3.txt");
  Vector basalt;
  // Reads until extraction fails, so a file that is absent or cut short shows up in the size check
  // that follows.
  for (double x; file >> x;) basalt.push_back(x);
  ASSERT_EQ(basalt.size(), static_cast<std::size_t>(kW));
  const int64_t m = 3002;  // windows [0, 1501), [750, 2251), [1501, 3002)
  Vector with_basalt = testing_spectra::of_length(m, 5);
  // Fills [750, 2251), the middle window exactly. The outer windows see part of the basalt too, so
  // the expected flag is worked out over all three windows.
  std::copy(basalt.begin(), basalt.end(), with_basalt.begin() + 750);
  struct Case { const char *name; Vector samples; bool any; };
  const Case cases[] = {
      {"bands on a curved background", testing_spectra::of_length(m, 5), false},
      {"basalt in the middle window", with_basalt, true},
      {"basalt alone, one window", basalt, true},
  };
  for (const Case &c : cases) {
    const int64_t length = static_cast<int64_t>(c.samples.size());
    const wsj::WindowLayout layout = wsj::window_layout(length);
    bool any = false;
    for (int64_t k = 0; k < layout.count; ++k) {
      Vector in(c.samples.begin() + layout.start(k), c.samples.begin() + layout.start(k) + kW);
      Vector out(kW);
      if (wsj::denoise_traced(in.data(), out.data()).peak_weight_safeguard) any = true;
    }
    // Guards the fixture: unless the lone runs give both a false and a true flag across the cases,
    // the comparison below would prove little.
    EXPECT_EQ(any, c.any) << c.name << ": the fixture";
    Vector result(length), window_in(kW), window_out(kW);
    const wsj::Borrowed<wsj::PipelineWork> pipeline(wsj::pipeline_work_pool);
    EXPECT_EQ(wsj::denoise_in_windows(c.samples.data(), length, result.data(), window_in.data(),
                                      window_out.data(), *pipeline),
              any)
        << c.name;
  }
}

}  // namespace
