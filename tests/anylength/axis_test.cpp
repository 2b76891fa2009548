// Axis checks, direction, the equal-spacing tolerance and the positions.
#include "anylength/axis.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/status.h"

namespace {

using Vector = std::vector<double>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each value is computed from its index, not by adding the step repeatedly, so rounding does not
// build up along the axis. A negative step gives a descending axis: line(6, 40.0, -0.5) runs from
// 40 down to 37.5.
Vector line(int n, double first, double step) {
  Vector v(n);
  for (int i = 0; i < n; ++i) v[i] = first + static_cast<double>(i) * step;
  return v;
}

TEST(Axis, FirstFaultAndWhereItShows) {
  struct Case {
    const char *name;
    Vector axis;
    int status;
    // Where the fault shows: for a repeat or a turn this is the later value of the pair, so {1, 2,
    // 2, 3} gives 2. A good axis gives 0, which is also the index of a fault in the first value,
    // so the index means something only together with the status.
    int64_t index;
  };
  const Case cases[] = {
      {"ascending", {1, 2, 4, 8}, RAMAN_DENOISE_OK, 0},
      {"descending", {8, 4, 2, 1}, RAMAN_DENOISE_OK, 0},
      {"NaN", {1, 2, kNaN, 4}, RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE, 2},
      {"infinity last", {1, 2, 3, kInf}, RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE, 3},
      {"minus infinity first", {-kInf, 2, 3, 4}, RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE, 0},
      {"repeat", {1, 2, 2, 3}, RAMAN_DENOISE_ERROR_AXIS_REPEATED, 2},
      {"zero and minus zero", {-1, 0.0, -0.0, 1}, RAMAN_DENOISE_ERROR_AXIS_REPEATED, 2},
      {"turns down", {1, 2, 3, 2.5}, RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC, 3},
      {"turns up", {5, 4, 4.5, 6}, RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC, 2},
      // Each check runs over the whole axis before the next one.
      {"repeat before a NaN", {1, 1, 2, kNaN}, RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE, 3},
      {"turn before a repeat", {1, 3, 2, 2}, RAMAN_DENOISE_ERROR_AXIS_REPEATED, 3},
  };
  for (const auto &c : cases) {
    const wsj::AxisFault fault = wsj::check_axis(c.axis.data(), static_cast<int64_t>(c.axis.size()));
    EXPECT_EQ(fault.status, c.status) << c.name;
    EXPECT_EQ(fault.index, c.index) << c.name;
  }
}

TEST(Axis, EqualSpacingWithinRoundingOfTheLargestValue) {
  struct Case {
    const char *name;
    Vector axis;
    bool equally_spaced;
  };
  const int n = 1501;
  // Values rounded from a0 + i * step by the double arithmetic itself.
  const Vector shift = line(n, 100.0, 1.9266666666666667);
  const Vector wavelength = line(n, 532.1, 0.01);
  // Near 1e6 adjacent doubles are about 1.2e-10 apart, a far larger share of the 0.001 step than
  // on the other axes. This row passes only if the tolerance grows with the largest value and not
  // with the step alone.
  const Vector large = line(n, 1e6, 0.001);
  const Vector falling = line(n, 3200.0, -2.1);
  Vector off_by_some_ulps = shift;
  // The last value is about 2990, so this moves one sample by roughly 4e-11. The axis still
  // ascends, and only the spacing test can tell it from the row that passes.
  off_by_some_ulps[700] += 64 * DBL_EPSILON * shift.back();
  Vector two_decimals = shift;
  // Rounding moves values by up to 0.005: 101.9267 becomes 101.93 and 103.8533 becomes 103.85, so
  // the first steps are 1.93 and 1.92.
  for (double &x : two_decimals) x = std::round(x * 100.0) / 100.0;
  const Case cases[] = {
      {"sample numbers", line(n, 0.0, 1.0), true},
      {"shift axis", shift, true},
      {"wavelength axis", wavelength, true},
      {"large offset", large, true},
      {"descending", falling, true},
      {"one value 64 ulps off", off_by_some_ulps, false},
      {"rounded to two decimals", two_decimals, false},
      {"doubling steps", {1, 2, 4, 8, 16}, false},
  };
  for (const auto &c : cases) {
    const int64_t size = static_cast<int64_t>(c.axis.size());
    EXPECT_EQ(wsj::axis_shape(c.axis.data(), size).equally_spaced, c.equally_spaced) << c.name;
  }
  // A null axis stands for equally spaced samples in ascending order; only the length is given.
  EXPECT_TRUE(wsj::axis_shape(nullptr, n).equally_spaced);
  EXPECT_FALSE(wsj::axis_shape(nullptr, n).order.descending);
  EXPECT_TRUE(wsj::axis_shape(falling.data(), n).order.descending);
}

TEST(Axis, PositionsAscendWithAUnitMeanStep) {
  // Mean step 1.4: the positions are the values themselves.  Scaled by any
  // power of two, or stored descending, the positions stay the same bits.
  const Vector axis = {3.0, 3.5, 4.5, 7.0, 7.25, 10.0};
  // Multiplying by these powers of two is exact, with no overflow or loss of bits at either
  // extreme, so the positions can be compared for equality with the unscaled axis.
  for (double scale : {1.0, 0x1p-900, 0x1p+900, 0.25}) {
    Vector scaled = axis;
    for (double &x : scaled) x *= scale;
    for (bool descending : {false, true}) {
      // Only the storage order changes. The expected positions stay ascending in both cases, so a
      // descending axis must be read from its end.
      const Vector stored = descending ? Vector(scaled.rbegin(), scaled.rend()) : scaled;
      const auto shape = wsj::axis_shape(stored.data(), 6);
      EXPECT_EQ(shape.order.descending, descending);
      Vector positions(6);
      ASSERT_TRUE(wsj::ascending_positions(stored.data(), shape, positions.data()));
      EXPECT_EQ(positions, axis) << "scale " << scale << (descending ? ", descending" : "");
    }
  }
  // Mean step 4.2 becomes 1.05.
  const Vector wider = {9.0, 10.5, 13.5, 21.0, 21.75, 30.0};
  Vector positions(6);
  ASSERT_TRUE(wsj::ascending_positions(wider.data(), wsj::axis_shape(wider.data(), 6),
                                       positions.data()));
  // The mean step is (30 - 9) / 5 = 4.2, and the divisor is the power of two 4, not 4.2 itself.
  // Division by 4 is exact, hence the comparison without a tolerance.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(positions[i], wider[i] / 4) << i;
  // An equally spaced axis takes the sample numbers.
  const Vector even = line(6, 40.0, -0.5);
  // Neither the start at 40 nor the falling direction shows in the result: the positions count up
  // from 0.
  ASSERT_TRUE(wsj::ascending_positions(even.data(), wsj::axis_shape(even.data(), 6),
                                       positions.data()));
  EXPECT_EQ(positions, (Vector{0, 1, 2, 3, 4, 5}));
}

TEST(Axis, StepsTooUnevenToScaleAreRefused) {
  // The smallest step, scaled to a unit mean step, falls below the smallest
  // double: two positions would coincide.
  Vector axis = line(64, 0.0, 1e300);
  // The smallest positive double keeps the axis strictly ascending, so it holds no repeat; the two
  // values merge only when scaled down by a mean step near 1e300.
  axis[1] = 4.9406564584124654e-324;
  const auto shape = wsj::axis_shape(axis.data(), 64);
  Vector positions(64);
  EXPECT_FALSE(wsj::ascending_positions(axis.data(), shape, positions.data()));
  // Across the full double range with ordinary steps it works.
  Vector wide(64);
  for (int i = 0; i < 64; ++i) {
    const double half = static_cast<double>(i) * (1.5e308 / 63);  // half the way from the first
    // The whole span, 3e308, is more than a double can hold, so the offset is added in two halves.
    // At i = 63 the sum goes from -1.5e308 to 0 and then to 1.5e308, finite throughout.
    wide[i] = (-1.5e308 + half) + half;
  }
  EXPECT_TRUE(wsj::ascending_positions(wide.data(), wsj::axis_shape(wide.data(), 64),
                                       positions.data()));
}

// raman_denoise_check_axis: the any-length calls' status for the axis and
// the storage index of the value that breaks the rule.
TEST(Axis, PublicCheckGivesTheStatusOfTheAnyLengthCallsAndTheIndex) {
  Vector uneven = line(64, 0.0, 1e300);
  uneven[1] = 4.9406564584124654e-324;  // merges with 0 once scaled (above)
  // Reversal moves the tiny value from index 1 to 63 - 1 = 62, the storage index expected below.
  const Vector uneven_down(uneven.rbegin(), uneven.rend());
  struct Case {
    const char *name;
    Vector axis;
    int status;
    // Unlike check_axis, the public call reports -1 for a good axis, so 0 always points at the
    // first value.
    int64_t index;
  };
  const Case cases[] = {
      {"ascending", line(64, 100.0, 1.5), RAMAN_DENOISE_OK, -1},
      {"one value", {3.0}, RAMAN_DENOISE_OK, -1},
      {"one infinite value", {kInf}, RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE, 0},
      {"NaN", {1, 2, kNaN, 4}, RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE, 2},
      {"repeat", {1, 2, 2, 3}, RAMAN_DENOISE_ERROR_AXIS_REPEATED, 2},
      {"turns up", {5, 4, 4.5, 6}, RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC, 2},
      {"repeat before a NaN", {1, 1, 2, kNaN}, RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE, 3},
      {"too uneven", uneven, RAMAN_DENOISE_ERROR_BAD_ARGUMENT, 1},
      {"too uneven, descending", uneven_down, RAMAN_DENOISE_ERROR_BAD_ARGUMENT, 62},
  };
  for (const auto &c : cases) {
    const auto n = static_cast<int64_t>(c.axis.size());
    // A start value that no row expects, so a call that left the index unwritten would fail, on
    // good axes too.
    int64_t index = 12345;
    EXPECT_EQ(raman_denoise_check_axis(c.axis.data(), n, &index), c.status) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
    // The index is optional: passing null for it must not change the status.
    EXPECT_EQ(raman_denoise_check_axis(c.axis.data(), n, nullptr), c.status) << c.name;
    // The any-length denoiser refuses what the check refuses, with its status.
    if (n >= RAMAN_DENOISE_ANY_LENGTH_MIN_SAMPLES) {
      // Constant ones are finite with a nonzero sum, so the status depends on the axis alone.
      // Shorter rows are left out because the denoiser would refuse them for their length.
      Vector spectrum(c.axis.size(), 1.0), out(c.axis.size());
      EXPECT_EQ(raman_denoise_any_length(spectrum.data(), c.axis.data(), n, out.data()), c.status) << c.name;
    }
  }
  int64_t index = 12345;
  // Here a null axis is an error, whereas axis_shape takes it as equal spacing. The index becomes
  // -1 because no single value is at fault.
  EXPECT_EQ(raman_denoise_check_axis(nullptr, 4, &index), RAMAN_DENOISE_ERROR_NULL_POINTER);
  EXPECT_EQ(index, -1);
  const Vector axis = {1, 2};
  // Zero and negative lengths give the same status, even though the pointer is valid.
  EXPECT_EQ(raman_denoise_check_axis(axis.data(), 0, &index), RAMAN_DENOISE_ERROR_TOO_SHORT);
  EXPECT_EQ(raman_denoise_check_axis(axis.data(), -1, &index), RAMAN_DENOISE_ERROR_TOO_SHORT);
  EXPECT_EQ(index, -1);
}

}  // namespace
