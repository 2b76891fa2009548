// Least-squares cubic fit: vander, qrsolve, polyfit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/linalg.h"

namespace {

const double kEps = std::numeric_limits<double>::epsilon();

// Relative error allowed for the coefficients of a fit through m points:
// the Householder QR's backward error grows like sqrt(m) eps for data of
// random sign.  An exact cubic on the scaled sample numbers comes back
// within 0.6 sqrt(m) eps; a least-squares fit matches the long-double
// normal equations within 3.5 sqrt(m) eps of the largest coefficient (the
// offset abscissae, the worst conditioned here).  The factors leave room.
double exact_fit_tolerance(std::size_t m) { return 2.0 * std::sqrt(static_cast<double>(m)) * kEps; }
double least_squares_tolerance(std::size_t m) { return 64.0 * std::sqrt(static_cast<double>(m)) * kEps; }
// Standard deviation of the sample numbers 1 ... 1501 as the system computes it.
constexpr double kSampleNumberStd = 433.4456905618818;

struct Fit {
  double p[4] = {-1, -1, -1, -1};
  int32_T rank = -1;
  int32_T piv[4] = {0, 0, 0, 0};
};

// polyfit, plus the rank and pivot order behind it (vander + qrsolve and
// xgeqp3 on the same matrix).
Fit fit(const std::vector<double> &x, const std::vector<double> &y) {
  Fit f;
  const int32_T n = static_cast<int32_T>(x.size());
  const int32_T x_size[2] = {1, n}, y_size[2] = {1, static_cast<int32_T>(y.size())};
  polyfit(x.data(), x_size, y.data(), y_size, f.p);

  std::vector<double> V(4 * x.size() + 1);
  int32_T V_size[2] = {-1, -1};
  vander(x.data(), x_size, V.data(), V_size);
  EXPECT_EQ(V_size[0], n);
  EXPECT_EQ(V_size[1], 4);
  double p[4];
  qrsolve(V.data(), V_size, y.data(), &y_size[1], p, &f.rank);
  for (int j = 0; j < 4; ++j) {
    if (!std::isnan(f.p[j])) {
      EXPECT_EQ(p[j], f.p[j]) << "polyfit is vander + qrsolve";
    }
  }
  double tau[4];
  int32_T tau_size = 0;
  xgeqp3(V.data(), V_size, tau, &tau_size, f.piv);
  return f;
}

std::vector<double> cubic(const std::vector<double> &x, const double p[4]) {
  std::vector<double> y;
  for (double t : x) y.push_back(((p[0] * t + p[1]) * t + p[2]) * t + p[3]);
  return y;
}

TEST(Vander, PowersFormedByRepeatedProducts) {
  const std::vector<double> x = {0.1, -3.0, 1e-3};
  std::vector<double> V(12);
  const int32_T x_size[2] = {1, 3};
  int32_T V_size[2];
  vander(x.data(), x_size, V.data(), V_size);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(V[9 + k], 1.0);
    EXPECT_EQ(V[6 + k], x[k]);
    EXPECT_EQ(V[3 + k], x[k] * x[k]);
    EXPECT_EQ(V[k], x[k] * (x[k] * x[k])) << "x^3 = x (x x)";
  }
  const int32_T negative[2] = {1, -2};
  vander(x.data(), negative, V.data(), V_size);
  EXPECT_EQ(V_size[0], 0);
  EXPECT_EQ(V_size[1], 4);
}

TEST(Polyfit, KnownSmallCases) {
  struct Case {
    const char *name;
    std::vector<double> x, y;
    double p[4];
    int32_T rank;
    double abs_tol;
  };
  const Case cases[] = {
      {"no points", {}, {}, {0, 0, 0, 0}, 0, 0.0},
      {"one point: constant pivoted first", {0.5}, {2.0}, {0, 0, 0, 2}, 1, 0.0},
      {"parabola through three points (zeros may be -0)", {-1, 0, 1}, {1, 0, 1}, {0, 1, 0, 0}, 3,
       0.0},
  };
  for (const auto &c : cases) {
    const auto f = fit(c.x, c.y);
    EXPECT_EQ(f.rank, c.rank) << c.name;
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(f.p[j], c.p[j], c.abs_tol) << c.name << " p" << j;
  }
}

TEST(Polyfit, BasicSolutionLeavesLastPivotsZero) {
  // Three points: the x^3 column is pivoted last and keeps coefficient 0.
  const auto three = fit({-1, 0, 1}, {1, 0, 1});
  EXPECT_EQ(three.piv[3], 1);
  EXPECT_EQ(three.p[0], 0.0);

  // Two points: interpolated by the two columns pivoted first (not
  // necessarily the line); the other two coefficients are exactly 0.
  const std::vector<double> x = {1, 3}, y = {2, 6};
  const auto two = fit(x, y);
  EXPECT_EQ(two.rank, 2);
  EXPECT_EQ(two.p[two.piv[2] - 1], 0.0);
  EXPECT_EQ(two.p[two.piv[3] - 1], 0.0);
  const auto through = cubic(x, two.p);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(through[k], y[k], 16 * kEps * y[k]) << k;
}

TEST(Polyfit, CubicThroughFivePoints) {
  const auto f = fit({-2, -1, 0, 1, 2}, {-8, -1, 0, 1, 8});
  EXPECT_EQ(f.rank, 4);
  // The fixed order of operations gives exactly this rounding.
  EXPECT_EQ(f.p[0], 1.0 + 0x1p-52);
  for (int j = 1; j < 4; ++j) EXPECT_NEAR(f.p[j], 0.0, 8 * kEps) << j;
}

TEST(Polyfit, RepeatedAbscissaeAreRankDeficient) {
  // Five points on three distinct abscissae: rank 3, and the solve divides
  // by the (numerically) zero R(4,4) anyway.
  const auto f = fit({-1, -1, 0, 1, 1}, {1, 2, 0, 3, 1});
  EXPECT_EQ(f.rank, 3);
  bool any_non_finite = false;
  for (double c : f.p) any_non_finite = any_non_finite || !std::isfinite(c);
  EXPECT_TRUE(any_non_finite) << f.p[0] << " " << f.p[1] << " " << f.p[2] << " " << f.p[3];
}

TEST(Polyfit, RecoversCubicOnScaledSampleNumbers) {
  const double p_true[4] = {0.25, -0.5, 2.0, 1.0};
  struct Case { const char *name; int step; };
  const Case cases[] = {
      {"151 points, every tenth sample", 10},
      {"all 1501 samples", 1},
  };
  for (const auto &c : cases) {
    std::vector<double> x;
    for (int k = 0; k <= 1500; k += c.step) x.push_back((k - 750) / kSampleNumberStd);
    const auto f = fit(x, cubic(x, p_true));
    EXPECT_EQ(f.rank, 4) << c.name;
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(f.p[j], p_true[j], exact_fit_tolerance(x.size()) * std::fabs(p_true[j])) << c.name << " p" << j;
    }
    const int32_T expected_piv[] = {1, 2, 4, 3};  // x^3, x^2, 1, x
    for (int j = 0; j < 4; ++j) EXPECT_EQ(f.piv[j], expected_piv[j]) << c.name << " " << j;
  }
}

TEST(Polyfit, MatchesLongDoubleLeastSquares) {
  struct Case { const char *name; std::size_t n; double lo, hi; std::uint64_t seed; };
  const Case cases[] = {
      {"interpolating four points", 4, -1.0, 1.0, 1},
      {"ten points", 10, -2.0, 2.0, 2},
      {"baseline-like: 600 points on the scaled axis", 600, -1.73, 1.73, 3},
      {"full spectrum", 1501, -1.73, 1.73, 4},
      {"offset abscissae", 200, 0.5, 3.0, 5},
  };
  for (const auto &c : cases) {
    reference::Random random(c.seed);
    const auto x = random.uniform_vector(c.n, c.lo, c.hi);
    const auto y = random.uniform_vector(c.n, -1.0, 1.0);
    const auto f = fit(x, y);
    EXPECT_EQ(f.rank, 4) << c.name;
    const auto ref = reference::polynomial_least_squares(x, y, 3);

    // Coefficients agree with the reference relative to their overall size.
    long double size = 0;
    for (long double r : ref) size = std::fmax(size, std::fabs(r));
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(f.p[j], static_cast<double>(ref[j]), least_squares_tolerance(c.n) * static_cast<double>(size))
          << c.name << " p" << j;
    }
    // Residual orthogonality: V^T (V p - y) ~ 0 relative to |V|^2 |p| + |V| |y|.
    long double normal_residual[4] = {0, 0, 0, 0}, v_norm2 = 0, y_norm2 = 0;
    for (std::size_t k = 0; k < c.n; ++k) {
      const long double t = x[k];
      const long double powers[4] = {t * t * t, t * t, t, 1.0L};
      long double residual = -static_cast<long double>(y[k]);
      for (int j = 0; j < 4; ++j) residual += powers[j] * f.p[j];
      for (int j = 0; j < 4; ++j) {
        normal_residual[j] += powers[j] * residual;
        v_norm2 += powers[j] * powers[j];
      }
      y_norm2 += static_cast<long double>(y[k]) * y[k];
    }
    const long double bound = 64 * kEps * (v_norm2 * size + std::sqrt(v_norm2 * y_norm2));
    for (int j = 0; j < 4; ++j) {
      EXPECT_LE(std::fabs(normal_residual[j]), bound) << c.name << " column " << j;
    }
  }
}

TEST(Polyfit, UnsupportedSizesGiveZero) {
  std::vector<double> x(1502, 0.25), y(1502, 1.0);
  struct Case { const char *name; int32_T nx, ny; };
  const Case cases[] = {
      {"more points than the storage holds", 1502, 1502},
      {"negative count", -1, -1},
      {"x and y of different lengths", 10, 9},
  };
  for (const auto &c : cases) {
    double p[4] = {9, 9, 9, 9};
    const int32_T x_size[2] = {1, c.nx}, y_size[2] = {1, c.ny};
    polyfit(x.data(), x_size, y.data(), y_size, p);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(p[j], 0.0) << c.name;
  }
  // qrsolve refuses a shape it cannot hold without reading A or B.
  double Y[4] = {9, 9, 9, 9};
  int32_T rank = 9;
  const int32_T too_tall[2] = {1502, 4};
  const int32_T length = 1502;
  qrsolve(nullptr, too_tall, nullptr, &length, Y, &rank);
  EXPECT_EQ(rank, 0);
  for (double c : Y) EXPECT_EQ(c, 0.0);
}

}  // namespace
