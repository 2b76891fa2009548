// The natural cubic spline against its defining identities and against an
// independent long-double construction from the knot slopes.
#include "anylength/natural_spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "reference.h"

namespace {

using Vector = std::vector<double>;

struct Spline {
  Vector u, y, m;
};

Spline fit(const Vector &u, const Vector &y) {
  const int64_t n = static_cast<int64_t>(u.size());
  Spline s{u, y, Vector(n)};
  Vector scratch(n);
  wsj::spline_second_derivatives(s.u.data(), s.y.data(), n, s.m.data(), scratch.data());
  return s;
}

Vector values_at(const Spline &s, const Vector &x) {
  Vector v(x.size());
  wsj::spline_values(s.u.data(), s.y.data(), s.m.data(), static_cast<int64_t>(s.u.size()),
                     x.data(), static_cast<int64_t>(x.size()), v.data());
  return v;
}

// Strictly ascending knots with steps between 0.2 and 3.
Vector uneven_knots(int n, std::uint64_t seed) {
  reference::Random random(seed);
  Vector u(n);
  u[0] = -7.5;
  for (int i = 1; i < n; ++i) u[i] = u[i - 1] + random.uniform(0.2, 3.0);
  return u;
}

// Evaluation points: every knot, and random points, ascending.
Vector points_over(const Vector &u, int count, std::uint64_t seed) {
  reference::Random random(seed);
  Vector x = u;
  for (int k = 0; k < count; ++k) x.push_back(random.uniform(u.front(), u.back()));
  std::sort(x.begin(), x.end());
  return x;
}

// The same spline built independently: knot slopes k from the natural
// end conditions and C2 continuity (Hermite form), solved by long-double
// Gaussian elimination, evaluated as cubic Hermite pieces.
//   ends:     2 k0 + k1 = 3 d0,   k_{n-2} + 2 k_{n-1} = 3 d_{n-2}
//   interior: k_{i-1} / h_{i-1} + 2 k_i (1/h_{i-1} + 1/h_i) + k_{i+1} / h_i
//             = 3 (d_{i-1} / h_{i-1} + d_i / h_i),  d_i = (y_{i+1} - y_i) / h_i
std::vector<long double> hermite_values(const Vector &u, const Vector &y, const Vector &x) {
  const std::size_t n = u.size();
  std::vector<long double> h(n - 1), d(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    h[i] = static_cast<long double>(u[i + 1]) - u[i];
    d[i] = (static_cast<long double>(y[i + 1]) - y[i]) / h[i];
  }
  std::vector<long double> lower(n, 0), diag(n, 0), upper(n, 0), rhs(n, 0);
  diag[0] = 2;
  upper[0] = 1;
  rhs[0] = 3 * d[0];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    lower[i] = 1 / h[i - 1];
    diag[i] = 2 * (1 / h[i - 1] + 1 / h[i]);
    upper[i] = 1 / h[i];
    rhs[i] = 3 * (d[i - 1] / h[i - 1] + d[i] / h[i]);
  }
  lower[n - 1] = 1;
  diag[n - 1] = 2;
  rhs[n - 1] = 3 * d[n - 2];
  for (std::size_t i = 1; i < n; ++i) {
    const long double f = lower[i] / diag[i - 1];
    diag[i] -= f * upper[i - 1];
    rhs[i] -= f * rhs[i - 1];
  }
  std::vector<long double> k(n);
  k[n - 1] = rhs[n - 1] / diag[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) k[i] = (rhs[i] - upper[i] * k[i + 1]) / diag[i];

  std::vector<long double> v(x.size());
  for (std::size_t p = 0; p < x.size(); ++p) {
    std::size_t j = 0;
    while (j + 2 < n && x[p] >= u[j + 1]) ++j;
    const long double t = (x[p] - static_cast<long double>(u[j])) / h[j];
    const long double h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
    const long double h01 = t * t * (3 - 2 * t), h11 = t * t * (t - 1);
    v[p] = h00 * y[j] + h10 * h[j] * k[j] + h01 * y[j + 1] + h11 * h[j] * k[j + 1];
  }
  return v;
}

double largest_magnitude(const Vector &v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

TEST(NaturalSpline, TakesEveryKnotValueExactly) {
  for (int n : {2, 3, 4, 17, 300}) {
    const Vector u = uneven_knots(n, 10 + n);
    reference::Random random(20 + n);
    const Vector y = random.uniform_vector(n, -50.0, 80.0);
    const Spline s = fit(u, y);
    const Vector v = values_at(s, u);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(v[i]), std::bit_cast<std::uint64_t>(y[i]))
          << "n " << n << ", knot " << i;
    }
  }
}

TEST(NaturalSpline, MatchesTheSlopeConstruction) {
  // Both constructions solve diagonally dominant systems whose condition is
  // bounded by the step ratio (15 here); the values agree to a few ulps of
  // the data (4 seen), 32 allowed.
  for (int n : {3, 4, 5, 40, 1000}) {
    const Vector u = uneven_knots(n, 30 + n);
    reference::Random random(40 + n);
    const Vector y = random.uniform_vector(n, -1.0, 1.0);
    const Spline s = fit(u, y);
    const Vector x = points_over(u, 500, 50 + n);
    const Vector v = values_at(s, x);
    const auto expected = hermite_values(u, y, x);
    const double tolerance = 32 * DBL_EPSILON * largest_magnitude(y);
    for (std::size_t p = 0; p < x.size(); ++p) {
      ASSERT_NEAR(v[p], static_cast<double>(expected[p]), tolerance)
          << "n " << n << " at x = " << x[p];
    }
  }
}

TEST(NaturalSpline, SecondDerivativeVanishesAtBothEnds) {
  // S'' is linear on each piece, so the second difference over three points
  // a step delta apart at an end measures S'' there exactly up to rounding
  // (and the third derivative times delta).
  const int n = 60;
  const Vector u = uneven_knots(n, 7);
  reference::Random random(8);
  const Vector y = random.uniform_vector(n, -1.0, 1.0);
  const Spline s = fit(u, y);
  EXPECT_EQ(s.m.front(), 0.0);
  EXPECT_EQ(s.m.back(), 0.0);
  const double delta = 1e-3 * std::min(u[1] - u[0], u[n - 1] - u[n - 2]);
  const Vector left = values_at(s, {u[0], u[0] + delta, u[0] + 2 * delta});
  const Vector right = values_at(s, {u[n - 1] - 2 * delta, u[n - 1] - delta, u[n - 1]});
  // Second difference / delta^2 against the size of S'' inside (|m| up to
  // a few units for data in [-1, 1] on steps near 1).
  const double inner = largest_magnitude(s.m);
  for (const Vector *end : {&left, &right}) {
    const double second = ((*end)[2] - 2 * (*end)[1] + (*end)[0]) / (delta * delta);
    EXPECT_LT(std::fabs(second), 0.01 * inner);
  }
}

TEST(NaturalSpline, ReproducesStraightLinesAndConstants) {
  struct Case {
    const char *name;
    double offset, slope;
  };
  const Case cases[] = {
      {"constant", 123.25, 0.0}, {"rising", 10.0, 0.5}, {"falling", 3.0e4, -2.5},
      {"through zero", -40.0, 1.75}};
  for (const auto &c : cases) {
    const int n = 257;
    const Vector u = uneven_knots(n, 9);
    Vector y(n);
    for (int i = 0; i < n; ++i) y[i] = c.offset + c.slope * u[i];
    const Spline s = fit(u, y);
    const Vector x = points_over(u, 2000, 11);
    const Vector v = values_at(s, x);
    // A constant gives exactly zero curvature, hence exactly the constant;
    // a line leaves curvatures of rounding size, so values within a few
    // ulps of the largest |y|.
    const double tolerance = c.slope == 0.0 ? 0.0 : 16 * DBL_EPSILON * largest_magnitude(y);
    for (std::size_t p = 0; p < x.size(); ++p) {
      ASSERT_NEAR(v[p], c.offset + c.slope * x[p], tolerance) << c.name << " at " << x[p];
    }
  }
}

TEST(NaturalSpline, TwoKnotsAreAStraightLine) {
  const Spline s = fit({1.0, 5.0}, {2.0, 10.0});
  const Vector v = values_at(s, {1.0, 2.0, 3.0, 5.0});
  EXPECT_EQ(v, (Vector{2.0, 4.0, 6.0, 10.0}));
}

}  // namespace
