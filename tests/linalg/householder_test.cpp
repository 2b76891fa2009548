// Householder reflectors (src/linalg/householder.cpp): xzlarfg makes one,
// xzlarf applies it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/linalg.h"

namespace {

const double kEps = std::numeric_limits<double>::epsilon();

// Applies H = I - tau v v^T, v = (1, tail), to (alpha, x) in long double.
std::vector<long double> reflect(double tau, const std::vector<double> &tail, double alpha,
                                 const std::vector<double> &x) {
  long double dot = alpha;
  for (std::size_t k = 0; k < x.size(); ++k) dot += static_cast<long double>(tail[k]) * x[k];
  std::vector<long double> out(x.size() + 1);
  out[0] = alpha - tau * dot;
  for (std::size_t k = 0; k < x.size(); ++k) out[k + 1] = x[k] - tau * dot * tail[k];
  return out;
}

TEST(Xzlarfg, AnnihilatesTheTail) {
  struct Case { const char *name; double alpha; std::vector<double> x; };
  const Case cases[] = {
      {"positive alpha", 0.7, {0.3, -1.2, 0.05}},
      {"negative alpha", -2.0, {1.0, 1.0}},
      {"alpha dominates", 1e8, {1e-3, 2e-3}},
      {"tail dominates", 1e-8, {3.0, -4.0}},
  };
  for (const auto &c : cases) {
    std::vector<double> tail = c.x;
    double beta = c.alpha;
    const double tau = xzlarfg(static_cast<int32_T>(tail.size() + 1), &beta, tail.data(), 1);
    EXPECT_TRUE(tau >= 1.0 && tau <= 2.0) << c.name << ": tau = " << tau;
    EXPECT_EQ(std::signbit(beta), !std::signbit(c.alpha)) << c.name;
    const auto image = reflect(tau, tail, c.alpha, c.x);
    const double scale = std::fabs(beta);
    EXPECT_NEAR(static_cast<double>(image[0]), beta, 4 * kEps * scale) << c.name;
    for (std::size_t k = 1; k < image.size(); ++k) {
      EXPECT_NEAR(static_cast<double>(image[k]), 0.0, 4 * kEps * scale) << c.name << " " << k;
    }
  }
}

TEST(Xzlarfg, KnownCases) {
  // alpha = 0 counts as positive: beta = -||tail||, tau = 1.
  double alpha = 0.0;
  double tail[] = {3.0, 4.0};
  EXPECT_EQ(xzlarfg(3, &alpha, tail, 1), 1.0);
  EXPECT_EQ(alpha, -5.0);
  EXPECT_DOUBLE_EQ(tail[0], 0.6);
  EXPECT_DOUBLE_EQ(tail[1], 0.8);

  // No tail or a zero tail: H = I, nothing changes.
  double one = 2.5;
  double zeros[] = {0.0, 0.0};
  EXPECT_EQ(xzlarfg(1, &one, zeros, 1), 0.0);
  EXPECT_EQ(xzlarfg(3, &one, zeros, 1), 0.0);
  EXPECT_EQ(xzlarfg(0, &one, zeros, 1), 0.0);
  EXPECT_EQ(one, 2.5);
  EXPECT_EQ(zeros[0], 0.0);
}

TEST(Xzlarfg, TinyDataIsRescaledFirst) {
  // The same data at `scale` (rescaled internally) and 2^970 times larger
  // (not rescaled) give the same reflector, and betas 2^970 apart.  In the
  // subnormal range only the rescaling keeps full precision.
  struct Case { const char *name; double scale; };
  const Case cases[] = {{"around 1e-300", 1e-300}, {"subnormal, around 1e-310", 1e-310}};
  for (const auto &c : cases) {
    const double pattern[] = {1.0, 2.0, -3.0, 0.5};
    double alpha_small = pattern[0] * c.scale;
    double alpha_large = std::ldexp(alpha_small, 970);
    double tail_small[3], tail_large[3];
    for (int k = 0; k < 3; ++k) {
      tail_small[k] = pattern[k + 1] * c.scale;
      tail_large[k] = std::ldexp(tail_small[k], 970);
    }
    const double tau_small = xzlarfg(4, &alpha_small, tail_small, 1);
    const double tau_large = xzlarfg(4, &alpha_large, tail_large, 1);
    EXPECT_NEAR(tau_small, tau_large, 2 * kEps * tau_large) << c.name;
    EXPECT_NEAR(alpha_small, std::ldexp(alpha_large, -970), 2 * kEps * std::fabs(alpha_small))
        << c.name;
    EXPECT_LT(alpha_small, 0.0) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(tail_small[k], tail_large[k], 4 * kEps) << c.name;
  }
}

TEST(Xzlarf, AppliesReflectorToTrimmedBlock) {
  // 5 x 4 matrix: column 1 holds v = (1, v2, v3, 0, 0) (trailing zeros get
  // trimmed), columns 2..4 the block; column 4 is zero in the first 3 rows
  // (trimmed as well) but non-zero below, where H acts as the identity.
  constexpr int32_T m = 5;
  double M[20] = {1.0, 0.5, -0.25, 0.0, 0.0,  // v
                  1.0, 2.0, 3.0, 4.0, 5.0,    //
                  -1.0, 0.5, 2.0, 1.0, 0.0,   //
                  0.0, 0.0, 0.0, 7.0, 8.0};
  const double tau = 1.2;
  double before[20];
  for (int k = 0; k < 20; ++k) before[k] = M[k];
  double work[3] = {0, 0, 0};
  xzlarf(m, 3, 1, tau, M, 6, m, work);
  for (int32_T col = 1; col < 4; ++col) {
    long double dot = 0;
    for (int32_T i = 0; i < m; ++i) dot += static_cast<long double>(before[i]) * before[col * m + i];
    for (int32_T i = 0; i < m; ++i) {
      const long double expected = before[col * m + i] - tau * before[i] * dot;
      EXPECT_NEAR(M[col * m + i], static_cast<double>(expected), 4 * kEps) << i << "," << col;
    }
  }
  for (int32_T i = 0; i < m; ++i) EXPECT_EQ(M[i], before[i]) << "v is left as it was";

  for (int k = 0; k < 20; ++k) M[k] = before[k];
  xzlarf(m, 3, 1, 0.0, M, 6, m, work);  // tau = 0 is the identity
  for (int k = 0; k < 20; ++k) EXPECT_EQ(M[k], before[k]) << k;
}

}  // namespace
