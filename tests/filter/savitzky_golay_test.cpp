// Savitzky-Golay column filter (frame 9, order 2): SavitzkyGolayFilterColumns,
// filter, xgemm, b_xgemm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/filter.h"

namespace {

constexpr int kN = RAMAN_DENOISE_SAMPLES;
const double kEps = std::numeric_limits<double>::epsilon();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Interior taps b0 ... b8 as stored.
const double kTaps[9] = {-0.09090909090909095, 0.0606060606060606,  0.1688311688311688,
                         0.23376623376623373,  0.25541125541125537, 0.23376623376623373,
                         0.16883116883116883,  0.06060606060606061, -0.0909090909090909};

std::vector<double> smooth(const std::vector<double> &x) {
  std::vector<double> y(kN, kNaN);
  int32_T size[2] = {0, 0};
  SavitzkyGolayFilterColumns(x.data(), y.data(), size);
  EXPECT_EQ(size[0], kN);
  EXPECT_EQ(size[1], 1);
  return y;
}

// First sample of the full 9-sample window that serves output c.
int window_start(int c) { return std::clamp(c - 4, 0, kN - 9); }

// Long-double value at c of the least-squares quadratic through its window.
long double quadratic_value(const std::vector<double> &x, int c) {
  const int start = window_start(c);
  std::vector<double> t(9), v(9);
  for (int q = 0; q < 9; ++q) {
    t[q] = q - 4.0;
    v[q] = x[start + q];
  }
  return reference::polynomial_value(reference::polynomial_least_squares(t, v, 2), c - start - 4.0);
}

double window_magnitude(const std::vector<double> &x, int c) {
  double largest = 0;
  for (int q = 0; q < 9; ++q) largest = std::max(largest, std::fabs(x[window_start(c) + q]));
  return largest;
}

TEST(SavitzkyGolay, ImpulseResponses) {
  struct Case {
    const char *name;
    int impulse;
    int first;  // first output of the response
    std::vector<double> response;
  };
  const Case cases[] = {
      {"first sample: start matrix column 0, then b8", 0, 0,
       {0.6606060606060606, 0.38181818181818183, 0.16363636363636364, 0.006060606060606072,
        -0.0909090909090909}},
      {"centre: the interior taps", 750, 746,
       {kTaps[0], kTaps[1], kTaps[2], kTaps[3], kTaps[4], kTaps[5], kTaps[6], kTaps[7],
        kTaps[8]}},
      {"last sample: b0, then end matrix column 8", 1500, 1496,
       {-0.09090909090909095, 0.006060606060606016, 0.16363636363636358, 0.38181818181818183,
        0.6606060606060605}},
  };
  for (const auto &c : cases) {
    std::vector<double> x(kN, 0.0);
    x[c.impulse] = 1.0;
    const auto y = smooth(x);
    for (int k = 0; k < kN; ++k) {
      const int offset = k - c.first;
      const bool in_response = offset >= 0 && offset < static_cast<int>(c.response.size());
      ASSERT_EQ(y[k], in_response ? c.response[offset] : 0.0) << c.name << ", output " << k;
    }
  }
}

TEST(SavitzkyGolay, ConstantFallsShortByStoredRounding) {
  const auto y = smooth(std::vector<double>(kN, 1.0));
  const double interior = 1.0 - 3 * 0x1p-53;  // the stored taps sum to just below 1
  for (int k = 4; k <= 1496; ++k) ASSERT_EQ(y[k], interior) << k;
  // The ends, accumulated from the window's last sample to its first, fall
  // short by 0 to 2 units of 2^-53; another order rounds differently.
  const int ends[8] = {0, 1, 2, 3, 1497, 1498, 1499, 1500};
  const int units_short[8] = {0, 0, 2, 1, 2, 0, 1, 2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(y[ends[i]], 1.0 - units_short[i] * 0x1p-53) << ends[i];
}

TEST(SavitzkyGolay, MatchesLeastSquaresQuadraticOfEachWindow) {
  struct Case { const char *name; std::vector<double> x; double rel_tol; };
  std::vector<double> square(kN), cube(kN);
  for (int k = 0; k < kN; ++k) {
    square[k] = static_cast<double>(k) * k;
    cube[k] = square[k] * k;
  }
  reference::Random random(21);
  const Case cases[] = {
      {"k^2 is reproduced", square, 8 * kEps},
      {"k^3 (ends differ from k^3)", cube, 8 * kEps},
      {"random samples", random.uniform_vector(kN), 64 * kEps},
  };
  for (const auto &c : cases) {
    const auto y = smooth(c.x);
    for (int k = 0; k < kN; ++k) {
      const double expected = static_cast<double>(quadratic_value(c.x, k));
      ASSERT_NEAR(y[k], expected, c.rel_tol * window_magnitude(c.x, k)) << c.name << ", " << k;
    }
  }
  // The centred quadratic window passes cubics in the interior; the
  // off-centre end windows do not (y[0] = 84/5).
  const auto y = smooth(cube);
  EXPECT_NEAR(y[0], 16.8, 8 * kEps * cube[8]);
  for (int k = 4; k <= 1496; ++k) ASSERT_NEAR(y[k], cube[k], 8 * kEps * cube[k + 4]) << k;
}

TEST(SavitzkyGolay, NonFiniteSamplesStayInTheirWindows) {
  struct Case { const char *name; int at; int first, last; };
  const Case cases[] = {
      {"interior NaN", 300, 296, 304},
      {"NaN in the first window", 3, 0, 7},
      {"NaN in the last window", 1498, 1494, 1500},
  };
  for (const auto &c : cases) {
    std::vector<double> x(kN, 0.5);
    x[c.at] = kNaN;
    const auto y = smooth(x);
    for (int k = 0; k < kN; ++k) {
      ASSERT_EQ(std::isnan(y[k]), k >= c.first && k <= c.last) << c.name << ", " << k;
    }
  }
}

TEST(SavitzkyGolayParts, FilterIsCausalFirWithZeroState) {
  std::vector<double> impulse(kN, 0.0), f(kN, kNaN);
  impulse[0] = 1.0;
  int32_T size[2] = {0, 0};
  filter(impulse.data(), f.data(), size);
  EXPECT_EQ(size[0], kN);
  EXPECT_EQ(size[1], 1);
  for (int k = 0; k < kN; ++k) ASSERT_EQ(f[k], k < 9 ? kTaps[k] : 0.0) << k;

  // Against a direct long-double convolution, transient included.
  const auto x = reference::Random(5).uniform_vector(kN);
  filter(x.data(), f.data(), size);
  for (int k = 0; k < kN; ++k) {
    long double expected = 0;
    for (int j = 0; j < 9 && j <= k; ++j) expected += static_cast<long double>(kTaps[j]) * x[k - j];
    ASSERT_NEAR(f[k], static_cast<double>(expected), 8 * kEps) << k;
  }
}

TEST(SavitzkyGolayParts, EdgeProductsWriteOnlyTheirFourOutputs) {
  // Reversed windows as the filter builds them: w[l] = sample 8 - l.
  const double window[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  struct Case {
    const char *name;
    void (*product)(const real_T *, real_T *);
    int first;
  };
  const Case cases[] = {{"xgemm", xgemm, 0}, {"b_xgemm", b_xgemm, 1497}};
  for (const auto &c : cases) {
    std::vector<double> y(kN, -7.0);
    c.product(window, y.data());
    for (int k = 0; k < kN; ++k) {
      const bool written = k >= c.first && k < c.first + 4;
      EXPECT_EQ(y[k] == -7.0, !written) << c.name << ", " << k;
    }
    // Window samples 1 ... 9 lie on a line, which a quadratic fit
    // reproduces: output r of the start sits at window position r, of the
    // end at position 5 + r.
    for (int r = 0; r < 4; ++r) {
      const double position = c.first == 0 ? r : 5 + r;
      EXPECT_NEAR(y[c.first + r], 1.0 + position, 64 * kEps) << c.name << " " << r;
    }
  }
}

}  // namespace
