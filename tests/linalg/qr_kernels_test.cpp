// Householder QR with column pivoting and its kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/linalg.h"

namespace {

// Tests the kernels of a column-pivoted Householder QR one by one, then the whole factorisation.
// Small kernels are checked against hand-worked values or plain loops, reflectors against a long
// double product, and xgeqp3 by multiplying its factors back together. Arrays are column-major and
// the kernels take 1-based start positions in them, so position p means element p - 1. factor runs
// xgeqp3 on a copy of the input, rebuild turns the packed result back into a matrix, and the last
// test compares that with the input's columns in pivot order.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kEps = std::numeric_limits<double>::epsilon();

// ---- Level-1 / level-2 kernels ---------------------------------------------

TEST(Xnrm2, ExactValues) {
  // px is the 1-based start in x. A rel_tol of 0 makes EXPECT_NEAR demand the exact value, which
  // also keeps the zero cases strict.
  struct Case { const char *name; std::vector<double> x; int32_T n, px; double expected, rel_tol; };
  const Case cases[] = {
      {"3-4-5 is exact", {3, 4}, 2, 1, 5.0, 0.0},
      {"zeros", {0, 0}, 2, 1, 0.0, 0.0},
      {"no elements", {7}, 0, 1, 0.0, 0.0},
      {"single element is its magnitude", {-2.5}, 1, 1, 2.5, 0.0},
      {"huge without overflow", {1e200, 1e200}, 2, 1, std::sqrt(2.0) * 1e200, 2 * kEps},
      {"tiny without underflow", {1e-300, -1e-300}, 2, 1, std::sqrt(2.0) * 1e-300, 2 * kEps},
      {"mixed scales", {1e-200, 3e100, 4e100}, 3, 1, 5e100, 2 * kEps},
      {"from a position", {99, 99, 3, 4, 99}, 2, 3, 5.0, 0.0},
  };
  for (const auto &c : cases) {
    const double got = b_xnrm2(c.n, c.x.data(), c.px);
    EXPECT_NEAR(got, c.expected, c.rel_tol * c.expected) << c.name;
  }
  // The NaN sits between ordinary numbers because comparisons with NaN are false, so a search for
  // the largest element could pass over it.
  const double with_nan[] = {1, kNaN, 2};
  EXPECT_TRUE(std::isnan(b_xnrm2(3, with_nan, 1)));
}

TEST(Ixamax, FirstLargestMagnitude) {
  // expected counts from 1 at position px, not from the start of x, and is 1 for an empty range.
  struct Case { const char *name; std::vector<double> x; int32_T n, px, expected; };
  const Case cases[] = {
      {"no elements", {5}, 0, 1, 1},
      {"one element", {5}, 1, 1, 1},
      {"negative wins by magnitude", {1, -3, 2}, 3, 1, 2},
      {"ties go to the first", {2, -2, 2}, 3, 1, 1},
      {"later tie does not replace", {1, 4, 3, -4}, 4, 1, 2},
      {"NaN in front is never replaced", {kNaN, 5, 9}, 3, 1, 1},
      {"NaN later never wins", {1, kNaN, 3, kNaN}, 4, 1, 3},
      {"index counts from the position", {100, 1, 3, 2}, 3, 2, 2},
  };
  for (const auto &c : cases) EXPECT_EQ(ixamax(c.n, c.x.data(), c.px), c.expected) << c.name;
}

TEST(Xswap, ExchangesRanges) {
  double x[] = {1, 2, 3, 4, 5, 6, 7};
  xswap(2, x, 2, 5);  // elements 1-2 with 4-5
  // The values 2, 3 at positions 2 and 3 trade places with 5, 6 at positions 5 and 6; the 1, 4 and
  // 7 around them must stay.
  const double expected[] = {1, 5, 6, 4, 2, 3, 7};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(x[k], expected[k]) << k;
}

// A 4 x 3 block inside a 5 x 4 matrix (leading dimension 5), small integers
// so that every product and sum is exact.
class BlockFixture : public ::testing::Test {
 protected:
  // One more than the block's four rows, so a kernel that stepped from column to column by the row
  // count would read the wrong elements.
  static constexpr int32_T kLd = 5;
  double A[20];
  void SetUp() override {
    // Gives integers from -5 to 5: k = 0, 1, 2 become -5, 2, -2.
    for (int k = 0; k < 20; ++k) A[k] = static_cast<double>((k * 7) % 11) - 5.0;
  }
  // Row and column are 1-based: at(2, 2) is A[6], the element at position 7 where the tests' block
  // starts.
  double &at(int32_T row, int32_T col) { return A[(col - 1) * kLd + row - 1]; }
};

TEST_F(BlockFixture, GemvIsTransposedProduct) {
  const double x[] = {0, 1, -2, 3, 4};  // read from position 2
  // The 99s show that the product replaces y and is not added to it.
  double y[3] = {99, 99, 99};
  // Block rows 2..5, columns 2..4: first element at position (2-1)*5 + 2 = 7.
  xgemv(4, 3, A, 7, kLd, x, 2, y);
  for (int32_T j = 0; j < 3; ++j) {
    double expected = 0;
    for (int32_T i = 0; i < 4; ++i) expected += at(2 + i, 2 + j) * x[1 + i];
    EXPECT_EQ(y[j], expected) << j;
  }
  // With no columns there is no result element, so y must not even be cleared.
  double untouched[1] = {42};
  xgemv(4, 0, A, 7, kLd, x, 2, untouched);
  EXPECT_EQ(untouched[0], 42);
}

TEST_F(BlockFixture, GercIsRankOneUpdate) {
  // x is column 1, rows 2..5 (position 2); block rows 2..5, columns 2..4.
  double before[20];
  // The update is done in place and its x vector lies in A as well, so the expected values need a
  // copy taken beforehand.
  for (int k = 0; k < 20; ++k) before[k] = A[k];
  const double y[] = {1, 0, -3};
  xgerc(4, 3, 2.0, 2, y, A, 7, kLd);
  for (int32_T col = 1; col <= 4; ++col) {
    for (int32_T row = 1; row <= 5; ++row) {
      double expected = before[(col - 1) * kLd + row - 1];
      // Row 2, column 4 gains -3 * 2 * 2 = -12, as before[1] is 2. Row 1 and column 1 lie outside
      // the block and must keep their values.
      if (col >= 2 && row >= 2) expected += y[col - 2] * 2.0 * before[row - 1];
      EXPECT_EQ(at(row, col), expected) << row << "," << col;
    }
  }
  xgerc(4, 3, 0.0, 2, y, A, 7, kLd);  // a zero factor changes nothing
  for (int32_T row = 2; row <= 5; ++row) EXPECT_EQ(at(row, 3), before[kLd * 2 + row - 1]);
}

// ---- Reflectors ------------------------------------------------------------

// Applies H = I - tau v v^T, v = (1, tail), to (alpha, x) in long double.
std::vector<long double> reflect(double tau, const std::vector<double> &tail, double alpha,
                                 const std::vector<double> &x) {
  // The leading 1 of v is implied, so alpha enters the dot product unscaled. With tau = 1, tail
  // (0.6, 0.8), alpha = 0 and x = (3, 4), dot is 5 and the image is (-5, 0, 0) up to rounding.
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
    // xzlarfg overwrites alpha with beta and the tail with that of v, so it works on copies and c
    // keeps the vector to reflect.
    std::vector<double> tail = c.x;
    double beta = c.alpha;
    const double tau = xzlarfg(static_cast<int32_T>(tail.size() + 1), &beta, tail.data(), 1);
    // tau is 1 + |alpha| / norm of the whole vector, hence between 1 and 2. For alpha = -2 and
    // tail (1, 1) the norm is 2.449 and tau about 1.816.
    EXPECT_TRUE(tau >= 1.0 && tau <= 2.0) << c.name << ": tau = " << tau;
    // beta takes the sign opposite to alpha so that alpha - beta, the divisor for the tail, adds
    // magnitudes and cannot cancel.
    EXPECT_EQ(std::signbit(beta), !std::signbit(c.alpha)) << c.name;
    const auto image = reflect(tau, tail, c.alpha, c.x);
    // A reflection keeps length, so |beta| is the norm of the input and the natural size for
    // rounding errors in each component.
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
  // The count includes alpha, so 3 means alpha and two tail elements. The tail is then divided by
  // alpha - beta = 5.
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
    // Scaling the stored small value by a power of two is exact here, so both calls see the same
    // digits even where 1e-310 was already rounded to a subnormal.
    double alpha_large = std::ldexp(alpha_small, 970);
    double tail_small[3], tail_large[3];
    for (int k = 0; k < 3; ++k) {
      tail_small[k] = pattern[k + 1] * c.scale;
      tail_large[k] = std::ldexp(tail_small[k], 970);
    }
    const double tau_small = xzlarfg(4, &alpha_small, tail_small, 1);
    const double tau_large = xzlarfg(4, &alpha_large, tail_large, 1);
    EXPECT_NEAR(tau_small, tau_large, 2 * kEps * tau_large) << c.name;
    // beta scales with the data and is brought back down first. Near 1e-310 the tolerance itself
    // underflows to zero, so the two must be equal.
    EXPECT_NEAR(alpha_small, std::ldexp(alpha_large, -970), 2 * kEps * std::fabs(alpha_small))
        << c.name;
    EXPECT_LT(alpha_small, 0.0) << c.name;
    // The tail of v is a ratio of data values, free of the scale and below 1 in magnitude, so an
    // absolute tolerance fits.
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
  // The formula I - tau v v^T holds for any tau; this one need not make H orthogonal.
  const double tau = 1.2;
  double before[20];
  for (int k = 0; k < 20; ++k) before[k] = M[k];
  double work[3] = {0, 0, 0};
  // v starts at position 1 and the block at position 6, the top of column 2; work has one element
  // for each of the three block columns.
  xzlarf(m, 3, 1, tau, M, 6, m, work);
  for (int32_T col = 1; col < 4; ++col) {
    long double dot = 0;
    for (int32_T i = 0; i < m; ++i) dot += static_cast<long double>(before[i]) * before[col * m + i];
    for (int32_T i = 0; i < m; ++i) {
      // For column 2, dot = 1 + 1 - 0.75 = 1.25 and tau * dot = 1.5, so (1, 2, 3, 4, 5) becomes
      // (-0.5, 1.25, 3.375, 4, 5).
      const long double expected = before[col * m + i] - tau * before[i] * dot;
      EXPECT_NEAR(M[col * m + i], static_cast<double>(expected), 4 * kEps) << i << "," << col;
    }
  }
  for (int32_T i = 0; i < m; ++i) EXPECT_EQ(M[i], before[i]) << "v is left as it was";

  for (int k = 0; k < 20; ++k) M[k] = before[k];
  xzlarf(m, 3, 1, 0.0, M, 6, m, work);  // tau = 0 is the identity
  for (int k = 0; k < 20; ++k) EXPECT_EQ(M[k], before[k]) << k;
}

// ---- Pivoted QR ------------------------------------------------------------

struct Factorisation {
  // R on and above the diagonal; below it, column i holds the tail of reflector i, whose leading 1
  // is not stored.
  std::vector<double> qr;
  // Starts at -1, which no reflector gives, so entries that xgeqp3 leaves alone can be recognised.
  double tau[4] = {-1, -1, -1, -1};
  int32_T tau_size = -1;
  // piv[j] is the 1-based number of the input column that ended up in place j.
  int32_T piv[4] = {0, 0, 0, 0};
};

Factorisation factor(const std::vector<double> &A, int32_T m) {
  Factorisation f;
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
    // The second bound matters when m < 4: with two rows, columns 2 and 3 have just two entries of
    // R each.
    for (int32_T r = 0; r <= c && r < m; ++r) out[c * m + r] = qr(r, c);
  }
  // The last reflector acts first. Reflectors do not commute in general, so going upwards would
  // build another matrix.
  for (int32_T i = f.tau_size - 1; i >= 0; --i) {
    for (int32_T c = 0; c < 4; ++c) {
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
    EXPECT_EQ(tau[j], -1);
  }
  EXPECT_EQ(A[0], 42);
}

TEST(Xgeqp3, SingleRowPivotsLargestEntry) {
  const auto f = factor({0.5, -3.0, 2.0, 3.0}, 1);
  EXPECT_EQ(f.tau_size, 1);
  // A single row leaves no tail, so H is the identity and the pivot keeps its sign: -3 stays -3.
  EXPECT_EQ(f.tau[0], 0.0);
  EXPECT_EQ(f.piv[0], 2) << "largest magnitude, first of the tie";
  EXPECT_EQ(f.qr[0], -3.0);
}

TEST(Xgeqp3, CubicVandermondeAtMinusOneZeroOne) {
  // Columns x^3, x^2, x, 1 at x = -1, 0, 1: norms sqrt2, sqrt2, sqrt2, sqrt3.
  const auto f = factor({-1, 0, 1, 1, 0, 1, -1, 0, 1, 1, 1, 1}, 3);
  EXPECT_EQ(f.tau_size, 3);
  const int32_T expected_piv[] = {4, 3, 2, 1};
  // Column 4 goes first and trades places with x^3. Then x and x^3 still have norm sqrt2 while x^2
  // has dropped to sqrt(2/3); x now stands left of x^3 and wins. That leaves nothing of x^3, so
  // x^2 comes third.
  for (int j = 0; j < 4; ++j) EXPECT_EQ(f.piv[j], expected_piv[j]) << j;
  EXPECT_NEAR(f.tau[0], 1.0 + 1.0 / std::sqrt(3.0), 2 * kEps);
  EXPECT_EQ(f.tau[2], 0.0) << "the last row has nothing below it";
  EXPECT_NEAR(f.qr[0], -std::sqrt(3.0), 2 * kEps);
}

TEST(Xgeqp3, EqualNormsPivotLeftmostFirst) {
  // Orthogonal columns of equal norm: no exchange at all.
  const auto f = factor({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 4);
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
        column(2)[r] = 5e-9 * column(2)[r];
        column(3)[r] = 1e-12 * column(3)[r];
      }
    }
    const auto f = factor(A, c.m);
    const auto rebuilt = rebuild(f, c.m);
    bool seen[5] = {false, false, false, false, false};
    for (int32_T j = 0; j < 4; ++j) {
      // ASSERT, because piv[j] indexes A below. The range tests come first so that seen is not
      // read out of bounds.
      ASSERT_TRUE(f.piv[j] >= 1 && f.piv[j] <= 4 && !seen[f.piv[j]]) << c.name;
      seen[f.piv[j]] = true;
      for (int32_T r = 0; r < c.m; ++r) {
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
      // The slack allows for rounding between columns of equal norm. In the remnant case, taking
      // column 2 too early would make the diagonal rise from about 1e-9 to 5e-9 and fail here.
      EXPECT_LE(current, previous * (1 + 8 * kEps)) << c.name << " step " << i + 1;
    }
  }
}

}  // namespace
