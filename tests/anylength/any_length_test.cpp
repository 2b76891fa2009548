// raman_denoise_any_length: the pipeline's own bits where they apply, the
// mirror and scale properties of the axis, what survives exactly, errors.



#include "axes.h"
#include "same_bits.h"
#include "spectrum_of_length.h"
#include "wavelet_smooth_jni/any_length.h"
#include "wavelet_smooth_jni/pipeline.h"
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using Vector = std::vector<double>;
// The one length raman_denoise takes. It also sets the rounding tolerance of the straight-line
// tests.
constexpr int64_t kSamples = 1501;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns a new vector and leaves v alone. Samples and axis have to be turned together to describe
// the same curve, and turning twice gives the original back.
Vector reversed(const Vector &v) { return Vector(v.rbegin(), v.rend()); }

// Always writes to a separate buffer; a null axis means equally spaced samples. A bad status is
// only recorded, since ASSERT cannot be used where a value is returned, and the output comes back
// whatever it holds.
Vector denoise(const Vector &in, const Vector *axis = nullptr) {
  Vector out(in.size());
  const int status = raman_denoise_any_length(in.data(), axis ? axis->data() : nullptr,
                                              static_cast<int64_t>(in.size()), out.data());
  EXPECT_EQ(status, RAMAN_DENOISE_OK) << raman_denoise_status_text(status);
  return out;
}

// The argument must hold 1501 samples, because raman_denoise is given no length to check. Taking
// it by value keeps the caller's vector out of the call.
Vector pipeline(Vector in) {
  Vector out(kSamples);
  raman_denoise(in.data(), out.data());
  return out;
}

using axes::equally_spaced;
using axes::uneven;

// Equal bits leave no room for resampling or extra arithmetic around the pipeline when the length
// is 1501 and the samples are equally spaced.
TEST(AnyLength, ExactlyThePipelineFor1501EquallySpacedSamples) {
  const Vector in = testing_spectra::of_length(kSamples, 1);
  const Vector expected = pipeline(in);
  const Vector numbers = equally_spaced(kSamples, 0.0, 1.0);
  // This step has no exact double, so the rounded axis values differ by slightly unequal amounts.
  // The axis still has to count as equally spaced.
  const Vector shifts = equally_spaced(kSamples, 100.0, 1.9266666666666667);
  EXPECT_TRUE(same_bits(denoise(in), expected)) << "no axis";
  EXPECT_TRUE(same_bits(denoise(in, &numbers), expected)) << "sample numbers";
  EXPECT_TRUE(same_bits(denoise(in, &shifts), expected)) << "shift axis";
  // Stored descending: the pipeline runs on the samples in ascending order.
  const Vector falling = equally_spaced(kSamples, 3000.0, -1.9266666666666667);
  // Turns the samples to ascending order, runs the pipeline and turns the result back. The order
  // matters because the pipeline does not treat the two ends alike, as the falling line in a later
  // test shows.
  EXPECT_TRUE(same_bits(denoise(in, &falling), reversed(pipeline(reversed(in)))))
      << "descending shift axis";
}

// The lengths fall on both sides of the native 1401: 64 and 700 are refined to a finer grid, 1450
// and 3002 are not and need more than one window. On either path an equally spaced axis may not
// change a bit.
TEST(AnyLength, EquallySpacedAxisGivesTheResultOfNoAxis) {
  for (int64_t n : {64, 700, 1450, 3002}) {
    const Vector in = testing_spectra::of_length(n, 2 + n);
    const Vector axis = equally_spaced(n, 532.0, 0.0137);
    EXPECT_TRUE(same_bits(denoise(in, &axis), denoise(in))) << n;
  }
}

// Turning both samples and axis describes the same curve, so the result must be the exact mirror
// image. That would fail if any rounding depended on the order in which the samples are stored.
TEST(AnyLength, DescendingAxisGivesTheMirroredResult) {
  struct Case {
    const char *name;
    int64_t n;
    bool even;
  };
  // One case for each way through the code, with both kinds of axis. At 1501 the uneven axis
  // matters: it keeps the length from going straight to the pipeline.
  const Case cases[] = {{"shortest", 64, true},         {"refined", 300, false},
                        {"native with margins", 1401, true}, {"1501 resampled", 1501, false},
                        {"two windows", 2000, true},   {"three windows", 3002, false}};
  for (const auto &c : cases) {
    const Vector in = testing_spectra::of_length(c.n, 3 + c.n);
    const Vector axis = c.even ? equally_spaced(c.n, 200.0, 2.5) : uneven(c.n);
    // The reference is the ascending run; the descending run is compared with its mirror image.
    const Vector ascending = denoise(in, &axis);
    const Vector falling_axis = reversed(axis);
    EXPECT_TRUE(same_bits(denoise(reversed(in), &falling_axis), reversed(ascending))) << c.name;
  }
}

TEST(AnyLength, AxisInAnyUnitGivesTheSameBits) {
  // Scaling an unequally spaced axis by a power of two (cm^-1 to half units,
  // say) changes no position the spline sees.
  for (int64_t n : {200, 2600}) {
    const Vector in = testing_spectra::of_length(n, 4 + n);
    const Vector axis = uneven(n);
    const Vector expected = denoise(in, &axis);
    // Powers of two change only the exponent of each axis value, so the scaled axis is exact. A
    // factor such as 10 would round the values and could move the positions by a last bit.
    for (double unit : {2.0, 0x1p-20, 0x1p+30}) {
      Vector scaled = axis;
      for (double &x : scaled) x *= unit;
      EXPECT_TRUE(same_bits(denoise(in, &scaled), expected)) << n << " x " << unit;
    }
  }
}

TEST(AnyLength, ConstantsExactlyAndStraightLinesToRounding) {
  // raman_denoise scales by the sum of its 1501 inputs and back; that sum is
  // good to (1501 - 1) eps of its size, so a line may move by that much of
  // its largest value, twice over for the stages after the sum.  A constant
  // passes every stage unchanged.  The lines fall or rise by 0.5 per sample.
  const double tolerance_ulps = 2.0 * kSamples;
  struct Case {
    const char *name;
    int64_t n;
  };
  // The lengths sit on both sides of each change of method. Threefold refinement makes 3 * (n - 1)
  // + 1 points: 467 samples give 1399, which fits under 1401, while 468 would give 1402 and are
  // capped. The others surround 1401, 1501 and 3002, which is twice 1501.
  const Case cases[] = {{"shortest", 64},
                        {"odd", 65},
                        {"refined, wide margins", 100},
                        {"last refined threefold", 467},
                        {"first capped", 468},
                        {"refined to 1401", 1000},
                        {"below native", 1400},
                        {"native", 1401},
                        {"native, two windows", 1450},
                        {"one short", 1500},
                        {"the pipeline's own", 1501},
                        {"one over", 1502},
                        {"two windows", 2000},
                        {"twice and one short", 3001},
                        {"twice", 3002},
                        {"three windows share samples", 2600},
                        {"many windows", 5000}};
  for (const auto &c : cases) {
    // 123.25 is exact in binary, and the result has to match it bit for bit, with no tolerance.
    const Vector constant(c.n, 123.25);
    EXPECT_TRUE(same_bits(denoise(constant), constant)) << c.name;

    Vector rising(c.n), falling(c.n);
    // Both lines are made of multiples of 0.5, which doubles hold exactly, so the expected values
    // add no rounding of their own. Falling is rising mirrored: it starts at the largest value and
    // ends at 10.
    for (int64_t i = 0; i < c.n; ++i) {
      rising[i] = 10.0 + 0.5 * static_cast<double>(i);
      falling[i] = 10.0 + 0.5 * static_cast<double>(c.n - 1 - i);
    }
    // The last rising value is also the largest of the falling line, so one tolerance serves both.
    const double tolerance = tolerance_ulps * DBL_EPSILON * rising.back();
    const Vector up = denoise(rising);
    const Vector down = denoise(falling);
    for (int64_t i = 0; i < c.n; ++i) {
      ASSERT_NEAR(up[i], rising[i], tolerance) << c.name << ", rising, sample " << i;
      // At exactly 1501 the result is raman_denoise's own, and the pipeline
      // moves the last two samples of a falling line by about 1e-8 of its
      // height; everywhere else the margins keep that off the spectrum.
      if (c.n == kSamples) continue;
      ASSERT_NEAR(down[i], falling[i], tolerance) << c.name << ", falling, sample " << i;
    }
  }
}

// Checks the positions used for resampling: the line is straight against the axis but not against
// the sample number, so treating the samples as equally spaced would bend it.
TEST(AnyLength, StraightLineOnAnUnevenAxis) {
  for (int64_t n : {100, 1501, 2500}) {
    const Vector axis = uneven(n);
    Vector line(n);
    // The slope is per axis unit, not per sample. As the axis rises, the last value is the largest
    // and can scale the tolerance below.
    for (int64_t i = 0; i < n; ++i) line[i] = 40.0 + 0.25 * axis[i];
    const Vector out = denoise(line, &axis);
    const double tolerance = 2.0 * kSamples * DBL_EPSILON * line.back();
    for (int64_t i = 0; i < n; ++i) ASSERT_NEAR(out[i], line[i], tolerance) << n << " at " << i;
  }
}

TEST(AnyLength, UnevenAxisKeepsBandsInPlace) {
  // Noise-free bands laid out in axis units: the result stays within 0.3 %
  // of the tallest band everywhere (0.03 % seen), which it could not if
  // samples were taken from slightly wrong positions (positions stretched by
  // 0.2 % move the flanks by 5 %).
  for (int64_t n : {300, 1501, 4000}) {
    const Vector axis = uneven(n);
    Vector clean(n);
    for (int64_t i = 0; i < n; ++i) {
      // Distances from the band centres at 1000 and 2500, in units of the band widths 30 and 60.
      // The bands stand 1000 and 600 high on a base of 500.
      const double a = (axis[i] - 1000.0) / 30.0, b = (axis[i] - 2500.0) / 60.0;
      clean[i] = 500.0 + 1000.0 * std::exp(-a * a) + 600.0 * std::exp(-b * b);
    }
    const Vector out = denoise(clean, &axis);
    // The limit of 3.0 is 0.3 % of the 1000-high band. On its steepest flank that band changes by
    // about 29 per axis unit, so samples taken only 2 units off would miss by about 57.
    for (int64_t i = 0; i < n; ++i) ASSERT_NEAR(out[i], clean[i], 3.0) << n << " at " << axis[i];
  }
}

// A bad sample is no error: the helper still expects OK, and the whole output becomes NaN. An axis
// value that is not finite is refused instead.
TEST(AnyLength, NonFiniteSamplesGiveNaNEverywhere) {
  for (int64_t n : {64, 1501, 2000}) {
    for (double bad : {kNaN, std::numeric_limits<double>::infinity()}) {
      Vector in = testing_spectra::of_length(n, 6);
      // At n = 2000 the spectrum is longer than one pipeline call, so the NaN has to reach the
      // samples of every window and not just those near index 666.
      in[n / 3] = bad;
      const Vector out = denoise(in);
      // Asks only whether each value is a NaN and does not compare bits, since the sign and
      // payload of a NaN that comes out of arithmetic are not fixed.
      EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return std::isnan(v); }))
          << n << ", " << bad;
    }
  }
}

TEST(AnyLength, OutMayBeTheInput) {
  for (int64_t n : {100, 1501, 3000}) {
    const Vector in = testing_spectra::of_length(n, 7);
    const Vector axis = uneven(n);
    // The cast gives both entries of the list the same pointer type; a bare nullptr beside &axis
    // would leave the loop without a type to deduce.
    for (const Vector *a : {static_cast<const Vector *>(nullptr), &axis}) {
      const Vector expected = denoise(in, a);
      Vector in_place = in;
      // Called directly, because the denoise helper always supplies a separate output. Its result
      // is the reference here.
      ASSERT_EQ(raman_denoise_any_length(in_place.data(), a ? a->data() : nullptr, n,
                                         in_place.data()),
                RAMAN_DENOISE_OK);
      EXPECT_TRUE(same_bits(in_place, expected)) << n << (a ? " with axis" : "");
    }
  }
}

TEST(AnyLength, ErrorsWriteNothing) {
  // The smallest length accepted, so n - 1 is already too short while the rows that test the axis
  // get past the length check.
  const int64_t n = 64;
  const Vector in = testing_spectra::of_length(n, 8);
  // Index i normally holds 100 + i, so index 9 is 109 and index 63, the last, is 163.
  auto axis_with = [&](int64_t index, double value) {
    Vector axis = equally_spaced(n, 100.0, 1.0);
    axis[index] = value;
    return axis;
  };
  // Steps of 1e300 and one of the smallest double: unequal beyond scaling.
  Vector too_uneven = equally_spaced(n, 0.0, 1e300);
  // Still finite and rising, so none of the three axis statuses applies and the call has to refuse
  // it for its steps alone.
  too_uneven[1] = 4.9406564584124654e-324;
  struct Case {
    const char *name;
    bool null_in, null_out;
    int64_t n;
    Vector axis;
    int status;
  };
  // The infinity sits at index 63, the last axis value, and the NaN inside at index 40, so a check
  // that stopped short of the end would miss the first.
  const Case cases[] = {
      {"null input", true, false, n, {}, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output", false, true, n, {}, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"one short of the minimum", false, false, n - 1, {}, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"no samples", false, false, 0, {}, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"negative count", false, false, -5, {}, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"over the maximum", false, false, RAMAN_DENOISE_ANY_LENGTH_MAX_SAMPLES + 1, {},
       RAMAN_DENOISE_ERROR_TOO_LONG},
      {"NaN on the axis", false, false, n, axis_with(40, kNaN),
       RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE},
      {"infinity on the axis", false, false, n,
       axis_with(63, std::numeric_limits<double>::infinity()),
       RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE},
      {"repeated axis value", false, false, n, axis_with(10, 109.0),
       RAMAN_DENOISE_ERROR_AXIS_REPEATED},
      {"axis turns back", false, false, n, axis_with(10, 105.5),
       RAMAN_DENOISE_ERROR_AXIS_NOT_MONOTONIC},
      {"axis too uneven", false, false, n, too_uneven, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
  };
  for (const auto &c : cases) {
    // Filled with a marker before each row, so a single value stored by a refused call fails the
    // comparison below.
    Vector out(n, -7.0);
    // An empty axis in the table is passed as null, meaning equally spaced samples.
    const int status = raman_denoise_any_length(c.null_in ? nullptr : in.data(),
                                                c.axis.empty() ? nullptr : c.axis.data(), c.n,
                                                c.null_out ? nullptr : out.data());
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_TRUE(same_bits(out, Vector(n, -7.0))) << c.name;
    EXPECT_STRNE(raman_denoise_status_text(status), "unknown status code") << c.name;
  }
}

TEST(AnyLength, OutOfMemoryWritesNothing) {
  // The longest spectrum needs some 64 TiB of work memory, which a kernel
  // that checks commitments refuses at once.
  std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
  // Remains 0 where the file is missing, so the test is skipped only if the kernel is known to
  // grant any allocation.
  int mode = 0;
  if (overcommit >> mode && mode == 1) {
    GTEST_SKIP() << "the kernel grants any allocation (vm.overcommit_memory = 1)";
  }
  const Vector in(16, 1.0);  // never read: the allocation fails first
  Vector out(16, -7.0);
  EXPECT_EQ(raman_denoise_any_length(in.data(), nullptr, RAMAN_DENOISE_ANY_LENGTH_MAX_SAMPLES,
                                     out.data()),
            RAMAN_DENOISE_ERROR_OUT_OF_MEMORY);
  EXPECT_TRUE(same_bits(out, Vector(16, -7.0)));
}

// raman_denoise_plan_any_length: the grid, windows and axis facts the
// header's rules give, and the any-length calls' statuses for what they
// refuse.
TEST(AnyLength, PlanFollowsTheGridAndWindowRules) {
  // The table below keeps raw pointers into these axes, so they are held in named vectors that
  // outlive it.
  const auto uneven = axes::uneven(1501);
  const auto uneven_down = axes::uneven(1501, true);
  const auto even_3000 = axes::equally_spaced(3000, 100.0, 0.5);
  struct Case {
    const char *name;
    const double *axis;
    int64_t n;
    int edges;
    // Points of the grid the pipeline works on, and how many times the pipeline is called to cover
    // it.
    int64_t grid, calls;
    int resampled, equally_spaced, descending;
  };
  // 200 samples become 3 * 199 + 1 = 598 points. 3000 points take three calls although two windows
  // of 1501 would hold 3002, as those would share only two samples. An uneven axis at 1501 keeps
  // the grid size but needs two calls, where the same length without an axis needs one.
  const Case cases[] = {
      {"1501, no axis, exact: the pipeline itself", nullptr, 1501, RAMAN_DENOISE_EDGES_EXACT, 1501, 1, 0, 1, 0},
      {"1501, no axis, mirrored: 1481 points in one window", nullptr, 1501, RAMAN_DENOISE_EDGES_MIRRORED, 1481, 1, 1,
       1, 0},
      {"1501 uneven", uneven.data(), 1501, RAMAN_DENOISE_EDGES_EXACT, 1501, 2, 1, 0, 0},
      {"1501 uneven, descending", uneven_down.data(), 1501, RAMAN_DENOISE_EDGES_EXACT, 1501, 2, 1, 0, 1},
      {"200 samples three times finer", nullptr, 200, RAMAN_DENOISE_EDGES_EXACT, 598, 1, 1, 1, 0},
      {"3000 equally spaced: windows", even_3000.data(), 3000, RAMAN_DENOISE_EDGES_EXACT, 3000, 3, 0, 1, 0},
  };
  for (const Case &c : cases) {
    // Left without values, so the fields compared below, the reserved one included, have to be set
    // by the call.
    raman_denoise_any_length_plan plan;
    ASSERT_EQ(raman_denoise_plan_any_length(c.axis, c.n, c.edges, &plan), RAMAN_DENOISE_OK) << c.name;
    EXPECT_EQ(plan.grid_points, c.grid) << c.name;
    EXPECT_EQ(plan.pipeline_calls, c.calls) << c.name;
    EXPECT_EQ(plan.resampled, c.resampled) << c.name;
    EXPECT_EQ(plan.equally_spaced, c.equally_spaced) << c.name;
    EXPECT_EQ(plan.descending, c.descending) << c.name;
    EXPECT_EQ(plan.reserved, 0) << c.name;
  }
  // Only a valid destination for the calls below, which are all refused.
  raman_denoise_any_length_plan plan{};
  std::vector<double> repeated = axes::uneven(100);
  repeated[7] = repeated[6];
  EXPECT_EQ(raman_denoise_plan_any_length(nullptr, 1501, 0, nullptr), RAMAN_DENOISE_ERROR_NULL_POINTER);
  EXPECT_EQ(raman_denoise_plan_any_length(nullptr, 63, 0, &plan), RAMAN_DENOISE_ERROR_TOO_SHORT);
  // Both the axis and the edge mode 9 are wrong here, and the axis is reported first. The next
  // line passes the same mode without an axis, and then the mode itself is refused.
  EXPECT_EQ(raman_denoise_plan_any_length(repeated.data(), 100, 9, &plan), RAMAN_DENOISE_ERROR_AXIS_REPEATED);
  EXPECT_EQ(raman_denoise_plan_any_length(nullptr, 100, 9, &plan), RAMAN_DENOISE_ERROR_BAD_ARGUMENT);
}

}  // namespace
