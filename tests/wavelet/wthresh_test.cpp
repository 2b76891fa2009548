/*
 * Checks the soft-threshold functions, which overwrite their input in place, on exact results
 * rather than within a tolerance. One test runs a table of special values through both the
 * fixed-length and the run-time-length function, another compares random values with the rule
 * written out, and the last checks how many values a size record lets the function change. The
 * first two share a comparison that tells the two zeros apart.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/blocks.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same bits, or both NaN.
bool same_value(double got, double expected) {
  // Only NaN-ness counts: the sign and payload bits of a NaN may differ.
  if (std::isnan(expected)) return std::isnan(got);
  // Comparing with == would accept -0.0 for +0.0, which the table must distinguish.
  return std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected);
}

// Every value of a row thresholded by both entry points, the sign of zero
// included.
TEST(SoftThreshold, ValueTable) {
  struct Case {
    const char *name;
    double value, threshold, expected;
  };
  const Case cases[] = {
      {"shrinks a positive value", 3.5, 1, 2.5},
      {"shrinks a negative value", -3.5, 1, -2.5},
      {"small positive -> +0", 0.5, 1, 0.0},
      {"small negative -> -0", -0.5, 1, -0.0},
      {"at the threshold -> +0", 1, 1, 0.0},
      {"at minus the threshold -> -0", -1, 1, -0.0},
      {"+0 stays +0", 0.0, 1, 0.0},
      {"-0 -> +0", -0.0, 1, 0.0},
      {"+Inf stays +Inf", kInf, 1, kInf},
      {"-Inf stays -Inf", -kInf, 1, -kInf},
      {"NaN stays NaN", kNaN, 1, kNaN},
      {"t = 0 keeps a positive value", 0.1, 0, 0.1},
      {"t = 0 keeps a negative value", -7.25, 0, -7.25},
      {"t = 0 keeps the smallest subnormal", 4.9e-324, 0, 4.9e-324},
      {"t = 0 keeps +0", 0.0, 0, 0.0},
      {"t = 0 turns -0 into +0", -0.0, 0, 0.0},
      {"NaN threshold -> NaN", 2, kNaN, kNaN},
      {"infinite threshold -> NaN for finite values", 2, kInf, kNaN},
  };
  for (const auto &c : cases) {
    // wthresh takes no length, so the row must hold all 1501 values; filling it with one value
    // tests the case at every position.
    std::vector<double> row(1501, c.value);
    wthresh(row.data(), c.threshold);
    for (double got : row) ASSERT_TRUE(same_value(got, c.expected)) << c.name << ": " << got;
    double single = c.value;
    const int32_T size[2] = {1, 1};
    b_wthresh(&single, size, c.threshold);
    EXPECT_TRUE(same_value(single, c.expected)) << c.name << " (b_wthresh): " << single;
  }
}

// Away from overflow the result is exactly sign(v) * (|v| - t) or a zero of
// the sign of v.
TEST(SoftThreshold, MatchesDefinitionBitForBit) {
  reference::Random random(31);
  std::vector<double> row = random.uniform_vector(1501, -4, 4);
  // Kept because wthresh overwrites row, and the expected values need the inputs.
  const std::vector<double> original = row;
  const double t = 1.25;
  wthresh(row.data(), t);
  for (std::size_t i = 0; i < row.size(); ++i) {
    const double v = original[i];
    // With t = 1.25, v = -3 gives -1.75 and v = -0.5 gives -0.0.
    const double expected =
        std::fabs(v) > t ? std::copysign(std::fabs(v) - t, v) : std::copysign(0.0, v);
    ASSERT_TRUE(same_value(row[i], expected)) << i << ": " << v << " -> " << row[i];
  }
}

// b_wthresh processes exactly the first x_size[1] values; the row count is
// not consulted.
TEST(SoftThreshold, RunTimeLengthTouchesOnlyTheCountedValues) {
  struct Case {
    const char *name;
    int32_T rows, columns, changed;
  };
  // For {2, 3}, counting the rows as well would change six values instead of three.
  const Case cases[] = {
      {"row {1, 3}", 1, 3, 3},
      {"row count ignored {2, 3}", 2, 3, 3},
      {"empty row {1, 0}", 1, 0, 0},
      {"negative column count", 1, -4, 0},
  };
  for (const auto &c : cases) {
    std::vector<double> row(10, 5.0);
    const int32_T size[2] = {c.rows, c.columns};
    b_wthresh(row.data(), size, 1.0);
    for (int i = 0; i < 10; ++i) {
      // A counted value becomes 5 - 1 = 4 exactly; the rest of the ten must keep 5, which exposes
      // a write past the count.
      EXPECT_EQ(row[i], i < c.changed ? 4.0 : 5.0) << c.name << " at " << i;
    }
  }
}

}  // namespace
