// Householder QR with column pivoting (src/linalg/xgeqp3.cpp): xgeqp3.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/linalg.h"

namespace {

// Checks xgeqp3 on matrices with four columns and zero to forty rows. Small inputs have pivots and
// reflector factors that can be worked out by hand; for the others the factors are multiplied back
// and compared with the input. factor supplies the packed result and rebuild consumes it, relying
// on tau_size for the number of reflectors and on column-major storage with m rows. Pivots are
// 1-based, while the tests' own indices start at 0.
const double kEps = std::numeric_limits<double>::epsilon();

struct Factorisation {
  std::vector<double> qr;
  double tau[4] = {-1, -1, -1, -1};
  int32_T tau_size = -1;
  int32_T piv[4] = {0, 0, 0, 0};
};

Factorisation factor(const std::vector<double> &A, int32_T m) {
  Factorisation f;
  // xgeqp3 factors in place, so the caller's matrix is copied and stays available for the
  // comparison.
  f.qr = A;
  const int32_T size[2] = {m, 4};
  xgeqp3(f.qr.data(), size, f.tau, &f.tau_size, f.piv);
  return f;
}

// Q R = H_1 (H_2 (... H_k R)) in long double, m x 4 column-major.
std::vector<long double> rebuild(const Factorisation &f, int32_T m) {
  auto qr = [&](int32_T r, int32_T c) { return f.qr[static_cast<std::size_t>(c * m + r)]; };
  std::vector<long double> out(static_cast<std::size_t>(m) * 4, 0.0L);
  for (int32_T c = 0; c < 4; ++c) {
    for (int32_T r = 0; r <= c && r < m; ++r) out[c * m + r] = qr(r, c);
  }
  for (int32_T i = f.tau_size - 1; i >= 0; --i) {
    for (int32_T c = 0; c < 4; ++c) {
      // Reflector i has zeros above row i and an implied 1 in it, so rows above i are left out.
      // dot must be complete before any row of the column changes.
      long double dot = out[c * m + i];
      for (int32_T r = i + 1; r < m; ++r) dot += qr(r, i) * out[c * m + r];
      out[c * m + i] -= f.tau[i] * dot;
      for (int32_T r = i + 1; r < m; ++r) out[c * m + r] -= f.tau[i] * dot * qr(r, i);
    }
  }
  return out;
}

TEST(Xgeqp3, EmptyMatrix) {
  double A[1] = {42};
  double tau[4] = {-1, -1, -1, -1};
  int32_T tau_size = -1, piv[4] = {0, 0, 0, 0};
  const int32_T size[2] = {0, 4};
  xgeqp3(A, size, tau, &tau_size, piv);
  EXPECT_EQ(tau_size, 0);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(piv[j], j + 1);
    // With no rows there are no reflectors and tau keeps its filler, yet piv is still set to the
    // identity order.
    EXPECT_EQ(tau[j], -1);
  }
  EXPECT_EQ(A[0], 42);
}

TEST(Xgeqp3, SingleRowPivotsLargestEntry) {
  const auto f = factor({0.5, -3.0, 2.0, 3.0}, 1);
  EXPECT_EQ(f.tau_size, 1);
  EXPECT_EQ(f.tau[0], 0.0);
  EXPECT_EQ(f.piv[0], 2) << "largest magnitude, first of the tie";
  EXPECT_EQ(f.qr[0], -3.0);
}

TEST(Xgeqp3, CubicVandermondeAtMinusOneZeroOne) {
  // Columns x^3, x^2, x, 1 at x = -1, 0, 1: norms sqrt2, sqrt2, sqrt2, sqrt3.
  const auto f = factor({-1, 0, 1, 1, 0, 1, -1, 0, 1, 1, 1, 1}, 3);
  EXPECT_EQ(f.tau_size, 3);
  const int32_T expected_piv[] = {4, 3, 2, 1};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(f.piv[j], expected_piv[j]) << j;
  // The first pivot column is (1, 1, 1): alpha = 1 and the norm is sqrt3, so tau = 1 + 1 / sqrt3
  // and the diagonal becomes -sqrt3.
  EXPECT_NEAR(f.tau[0], 1.0 + 1.0 / std::sqrt(3.0), 2 * kEps);
  EXPECT_EQ(f.tau[2], 0.0) << "the last row has nothing below it";
  EXPECT_NEAR(f.qr[0], -std::sqrt(3.0), 2 * kEps);
}

TEST(Xgeqp3, EqualNormsPivotLeftmostFirst) {
  // Orthogonal columns of equal norm: no exchange at all.
  const auto f = factor({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 4);
  // The remaining columns of the identity matrix tie at norm 1 in every step, so a search that let
  // a later tie win would reorder them.
  for (int j = 0; j < 4; ++j) EXPECT_EQ(f.piv[j], j + 1) << j;
}

TEST(Xgeqp3, ReconstructsPivotedMatrix) {
  enum Shape { kRandom, kNearlyDependent, kHiddenRemnant };
  struct Case { const char *name; int32_T m; Shape shape; };
  const Case cases[] = {
      {"two rows", 2, kRandom},
      {"three rows", 3, kRandom},
      {"square", 4, kRandom},
      {"tall", 40, kRandom},
      {"nearly dependent columns", 40, kNearlyDependent},
      {"three rows, nearly dependent", 3, kNearlyDependent},
      {"remnant lost to cancellation must be recomputed", 40, kHiddenRemnant},
  };
  reference::Random random(7);
  for (const auto &c : cases) {
    std::vector<double> A = random.uniform_vector(static_cast<std::size_t>(c.m) * 4);
    auto column = [&](int32_T j) { return A.begin() + j * c.m; };
    for (int32_T r = 0; r < c.m; ++r) {
      if (c.shape == kNearlyDependent) {
        // Column 3 = column 1 + 1e-9 noise, column 4 = column 2 + 1e-12 noise.
        column(2)[r] = column(0)[r] + 1e-9 * random.uniform();
        column(3)[r] = column(1)[r] + 1e-12 * random.uniform();
      } else if (c.shape == kHiddenRemnant) {
        // After step 1 (column 1 = 2u) column 2 = u + 1e-9 w keeps a norm of
        // about 1e-9 that the cheap downdate cannot resolve; column 3 (about
        // 5e-9) must be pivoted before it.
        column(1)[r] = 0.5 * column(0)[r] + 1e-9 * column(1)[r];
        // A remnant of relative size 1e-9 is 1e-18 when squared, far below the 2.2e-16 that a
        // double resolves next to 1, so subtracting squares from the old norm loses it.
        column(2)[r] = 5e-9 * column(2)[r];
        column(3)[r] = 1e-12 * column(3)[r];
      }
    }
    const auto f = factor(A, c.m);
    const auto rebuilt = rebuild(f, c.m);
    // Five slots because piv runs from 1 to 4; slot 0 stays unused.
    bool seen[5] = {false, false, false, false, false};
    for (int32_T j = 0; j < 4; ++j) {
      ASSERT_TRUE(f.piv[j] >= 1 && f.piv[j] <= 4 && !seen[f.piv[j]]) << c.name;
      seen[f.piv[j]] = true;
      for (int32_T r = 0; r < c.m; ++r) {
        // Place j of the product must equal input column piv[j]: with m = 3 and piv[0] = 4 the
        // comparison starts at A[9].
        const double original = A[static_cast<std::size_t>((f.piv[j] - 1) * c.m + r)];
        EXPECT_NEAR(static_cast<double>(rebuilt[j * c.m + r]), original, 16 * kEps)
            << c.name << " (" << r << "," << j << ")";
      }
    }
    // Pivoting keeps the diagonal of R non-increasing in magnitude.
    const int32_T k = c.m < 4 ? c.m : 4;
    for (int32_T i = 1; i < k; ++i) {
      const double previous = std::fabs(f.qr[(i - 1) * c.m + i - 1]);
      const double current = std::fabs(f.qr[i * c.m + i]);
      EXPECT_LE(current, previous * (1 + 8 * kEps)) << c.name << " step " << i + 1;
    }
  }
}

}  // namespace
