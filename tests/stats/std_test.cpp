#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/stats.h"

namespace {

constexpr int kLength = RAMAN_DENOISE_SAMPLES;
constexpr double kEps = std::numeric_limits<double>::epsilon();
// Relative error allowed for the standard deviation: the norm accumulates n
// rounded squares (errors of random sign: sqrt(n) eps), each deviation from
// the mean is rounded at most once, and an error in the mean moves the
// result only to second order.  Over the inputs here the largest error seen
// is a sixth of this.
const double kStdTolerance = 4.0 * std::sqrt(static_cast<double>(kLength)) * kEps;

std::vector<double> make(const std::function<double(int)> &value) {
  std::vector<double> x(kLength);
  for (int k = 0; k < kLength; ++k) x[static_cast<std::size_t>(k)] = value(k);
  return x;
}

// Sample standard deviation in long double, two passes.
long double direct_std(const std::vector<double> &x) {
  long double mean = 0;
  for (double v : x) mean += v;
  mean /= x.size();
  long double squares = 0;
  for (double v : x) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / (x.size() - 1));
}

TEST(Std, SampleNumbersGiveTheirExactValue) {
  const auto x = make([](int k) { return k + 1.0; });
  EXPECT_EQ(combineVectorElements(x.data()) / 1501.0, 751.0);
  EXPECT_EQ(b_std(x.data()), 433.4456905618818);
  // One unit in the last place below the correctly rounded sqrt(1501 * 1502 / 12).
  EXPECT_EQ(std::nextafter(433.4456905618818, 1e9),
            static_cast<double>(std::sqrt(1501.0L * 1502.0L / 12.0L)));
}

TEST(Std, ConstantInputs) {
  struct Case {
    const char *name;
    double value;
  };
  for (const Case &c : {Case{"one", 1.0}, Case{"three", 3.0}, Case{"zero", 0.0}, Case{"-7", -7.0}}) {
    const auto x = make([&](int) { return c.value; });
    EXPECT_EQ(b_std(x.data()), 0.0) << c.name;
  }
  // The running sum of 1501 copies of 0.1 rounds, so the mean is not 0.1:
  // off by at most the sum's worst-case error, n eps times the sum, over n.
  const auto tenth = make([](int) { return 0.1; });
  const double s = b_std(tenth.data());
  EXPECT_GT(s, 0.0);
  EXPECT_LT(s, kLength * kEps * 0.1);
}

TEST(Std, MatchesDirectComputation) {
  struct Case {
    const char *name;
    std::function<double(int)> value;
  };
  reference::Random rng(9);
  const auto noise = rng.uniform_vector(kLength);
  const Case cases[] = {
      {"alternating 0 1", [](int k) { return k % 2; }},
      {"uniform", [&](int k) { return noise[static_cast<std::size_t>(k)]; }},
      {"near 1e300", [&](int k) { return 1e300 * (1.5 + noise[static_cast<std::size_t>(k)]); }},
      {"tiny", [&](int k) { return 1e-300 * noise[static_cast<std::size_t>(k)]; }},
      {"large offset", [&](int k) { return 1e8 + noise[static_cast<std::size_t>(k)]; }},
  };
  for (const auto &c : cases) {
    const auto x = make(c.value);
    const long double expected = direct_std(x);
    const double got = b_std(x.data());
    ASSERT_TRUE(std::isfinite(got)) << c.name;
    EXPECT_NEAR(got / expected, 1.0L, kStdTolerance) << c.name;
  }
  const auto alternating = make([](int k) { return k % 2; });
  const double exact = std::sqrt(751.0 / 3002.0);
  EXPECT_NEAR(b_std(alternating.data()), exact, kStdTolerance * exact);
}

TEST(Std, NormIsScaledAndNonFiniteSpreads) {
  auto x = make([](int k) { return k == 0 ? 3e200 : k == 1 ? -4e200 : 0.0; });
  EXPECT_DOUBLE_EQ(xnrm2(x.data()), 5e200) << "squares would overflow";
  x = make([](int k) { return k == 0 ? 3e-200 : k == 1 ? 4e-200 : 0.0; });
  EXPECT_DOUBLE_EQ(xnrm2(x.data()), 5e-200) << "squares would underflow";
  x = make([](int) { return 0.0; });
  EXPECT_EQ(xnrm2(x.data()), 0.0);
  x[700] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(b_std(x.data())));
  x[700] = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(b_std(x.data())));
}

}  // namespace
