// The level-1 and level-2 kernels of the Householder QR (src/linalg/blas.cpp):
// b_xnrm2, ixamax, xswap, xgemv, xgerc.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/linalg.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kEps = std::numeric_limits<double>::epsilon();

// Squaring 1e200 would overflow and squaring 1e-300 would underflow to zero, so these cases pass
// only if the norm is formed with scaling. A rel_tol of 0 demands the exact value. Positions are
// one-based: px = 3 starts at x[2], and the surrounding 99s would spoil the 5 if they were read.
TEST(Xnrm2, ExactValues) {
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
  // NaN gets its own check because EXPECT_NEAR can't succeed when the result is NaN.
  const double with_nan[] = {1, kNaN, 2};
  EXPECT_TRUE(std::isnan(b_xnrm2(3, with_nan, 1)));
}

// The result is one-based and relative to px: with {100, 1, 3, 2} and px = 2 the search sees 1, 3,
// 2 and returns 2, not 3. An empty range still gives 1. The tie and NaN cases pin a strict
// greater-than comparison, which is false for equal values and for NaN.
TEST(Ixamax, FirstLargestMagnitude) {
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
  const double expected[] = {1, 5, 6, 4, 2, 3, 7};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(x[k], expected[k]) << k;
}

// A 4 x 3 block inside a 5 x 4 matrix (leading dimension 5), small integers
// so that every product and sum is exact.
class BlockFixture : public ::testing::Test {
 protected:
  static constexpr int32_T kLd = 5;
  double A[20];
  void SetUp() override {
    // Gives integers from -5 to 5, starting -5, 2, -2. Any 11 consecutive entries are distinct, so
    // reading a neighbouring element is likely to change a result.
    for (int k = 0; k < 20; ++k) A[k] = static_cast<double>((k * 7) % 11) - 5.0;
  }
  // One-based and column-major: at(2, 2) is A[6], which is position 7 in the calls below.
  double &at(int32_T row, int32_T col) { return A[(col - 1) * kLd + row - 1]; }
};

TEST_F(BlockFixture, GemvIsTransposedProduct) {
  const double x[] = {0, 1, -2, 3, 4};  // read from position 2
  // The 99s show that the product replaces y and isn't added to it.
  double y[3] = {99, 99, 99};
  // Block rows 2..5, columns 2..4: first element at position (2-1)*5 + 2 = 7.
  xgemv(4, 3, A, 7, kLd, x, 2, y);
  for (int32_T j = 0; j < 3; ++j) {
    double expected = 0;
    for (int32_T i = 0; i < 4; ++i) expected += at(2 + i, 2 + j) * x[1 + i];
    EXPECT_EQ(y[j], expected) << j;
  }
  double untouched[1] = {42};
  // With no columns there is no output element to write, so y must keep its value.
  xgemv(4, 0, A, 7, kLd, x, 2, untouched);
  EXPECT_EQ(untouched[0], 42);
}

TEST_F(BlockFixture, GercIsRankOneUpdate) {
  // x is column 1, rows 2..5 (position 2); block rows 2..5, columns 2..4.
  double before[20];
  // The expected values need the matrix as it was before the update, which happens in place.
  for (int k = 0; k < 20; ++k) before[k] = A[k];
  // The zero in the middle means that column 3 must come out unchanged.
  const double y[] = {1, 0, -3};
  xgerc(4, 3, 2.0, 2, y, A, 7, kLd);
  for (int32_T col = 1; col <= 4; ++col) {
    for (int32_T row = 1; row <= 5; ++row) {
      double expected = before[(col - 1) * kLd + row - 1];
      // At row 2, column 2 the old value is 4 and x is 2, so the result is 4 + 1 * 2 * 2 = 8. Row
      // 1 and column 1 lie outside the block and must keep their values, which is why the loops
      // cover the whole matrix.
      if (col >= 2 && row >= 2) expected += y[col - 2] * 2.0 * before[row - 1];
      EXPECT_EQ(at(row, col), expected) << row << "," << col;
    }
  }
  xgerc(4, 3, 0.0, 2, y, A, 7, kLd);  // a zero factor changes nothing
  for (int32_T row = 2; row <= 5; ++row) EXPECT_EQ(at(row, 3), before[kLd * 2 + row - 1]);
}

}  // namespace
