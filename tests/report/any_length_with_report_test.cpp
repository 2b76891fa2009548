// raman_denoise_any_length_with_report against its parts called one after
// the other, its mirror symmetry, and its argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "reference.h"
#include "same_bits.h"
#include "spiked_spectra.h"
#include "test_data.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;
using Mask = std::vector<std::uint8_t>;
// The fixed length of the library's other calls. At this length, with no axis, the any-length call
// has to match raman_denoise_with_report.
constexpr int kN = RAMAN_DENOISE_SAMPLES;
constexpr double kUnwritten = -1234.5;

// Works on bytes, so NaN figures with the same bits compare equal and any padding counts.
bool same_report(const raman_denoise_report &a, const raman_denoise_report &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Linear interpolation of x onto n equally spaced points over its range.
Vector stretched(const Vector &x, int64_t n) {
  Vector y(static_cast<std::size_t>(n));
  // Maps the last output index onto the last input index: 1501 samples stretched to 2700 give a
  // step of 1500 / 2699, about 0.556. Both lengths must be at least 2.
  const double scale = static_cast<double>(x.size() - 1) / static_cast<double>(n - 1);
  for (int64_t i = 0; i < n; ++i) {
    const double p = static_cast<double>(i) * scale;
    // Keeps j + 1 inside x. For 1501 samples the last point has p near 1500, so j is held at 1499
    // and f is about 1, which yields the final sample.
    const auto j = std::min(static_cast<std::size_t>(p), x.size() - 2);
    const double f = p - static_cast<double>(j);
    y[static_cast<std::size_t>(i)] = x[j] + f * (x[j + 1] - x[j]);
  }
  return y;
}

// An ascending axis of n unequal steps.
Vector uneven_axis(int64_t n) {
  // A fixed seed gives the same axis on every run, so bitwise comparisons and failures can be
  // repeated.
  reference::Random random(77);
  Vector axis(static_cast<std::size_t>(n));
  double position = 100.0;
  for (auto &a : axis) {
    // Stored before the step is added, so the axis starts at exactly 100. Steps between 0.8 and
    // 1.2 are positive, which keeps it strictly ascending.
    a = position;
    position += random.uniform(0.8, 1.2);
  }
  return axis;
}

// Spikes for the tests are added after this resampling, through with_spikes, because interpolation
// would spread a single-sample spike over neighbouring points.
Vector spiked_of_length(int64_t n) { return stretched(spiked::scene(1, 8, 0), n); }

// Adds single-sample spikes far above the noise every 200 samples.
Vector with_spikes(Vector x) {
  // Leaves the end of the spectrum free of added spikes. A length of 1024 gets five, at 150, 350,
  // 550, 750 and 950. Adding 20 to i rather than taking it from the size avoids unsigned
  // wraparound on short input.
  for (std::size_t i = 150; i + 20 < x.size(); i += 200) x[i] += 300.0;
  return x;
}

// Keeps the status beside the outputs, so each test decides whether a failure ends it.
struct Result {
  int status;
  Vector out;
  Mask mask;
  raman_denoise_report report;
};

Result with_report(const Vector &in, const Vector *axis, int despike, double band = 0.0) {
  // The mask starts at 9 and the output at kUnwritten, so entries the call leaves out cannot pass
  // for cleared ones.
  Result r{0, Vector(in.size(), kUnwritten), Mask(in.size(), 9), {}};
  r.status = raman_denoise_any_length_with_report(in.data(), axis == nullptr ? nullptr : axis->data(),
                                                  static_cast<int64_t>(in.size()), despike, band,
                                                  r.out.data(), r.mask.data(), &r.report);
  return r;
}

// Builds the expected result by despiking, denoising and then reporting through separate calls,
// and demands the same bits from the single call.
TEST(AnyLengthWithReport, EqualsItsPartsCalledOneAfterAnother) {
  const Vector axis_3000 = uneven_axis(3000);
  struct Case {
    const char *name;
    Vector spectrum;
    const Vector *axis;
    // The plain denoising call does not return this flag, so the expected value is written down
    // per fixture and handed to the quality report. It has to be set again if a fixture changes.
    int safeguard;  // known for the fixture
    bool spiked;    // spikes added, for despiking to remove
  };
  // The safeguard depends on length as well as on the data: the same basalt spectrum sets it at
  // 1501 and 2700 samples but not at 2000.
  const Case cases[] = {
      {"1024 equally spaced", with_spikes(spiked_of_length(1024)), nullptr, 0, true},
      {"3000 on an uneven axis", with_spikes(spiked_of_length(3000)), &axis_3000, 0, true},
      {"1501 equally spaced", with_spikes(spiked_of_length(kN)), nullptr, 0, true},
      {"basalt, 1501", load_test_data("rock_basalt_ipgp_G2_phase3.txt"), nullptr, 1, false},
      {"basalt stretched to 2700, windows", stretched(load_test_data("rock_basalt_ipgp_G2_phase3.txt"), 2700), nullptr, 1, false},
      {"basalt stretched to 2000, windows", stretched(load_test_data("rock_basalt_ipgp_G2_phase3.txt"), 2000), nullptr, 0, false},
  };
  for (const Case &c : cases) {
    const auto n = static_cast<int64_t>(c.spectrum.size());
    const double *axis = c.axis == nullptr ? nullptr : c.axis->data();
    for (const int despike : {RAMAN_DENOISE_DESPIKE_OFF, RAMAN_DENOISE_DESPIKE_ALONE}) {
      SCOPED_TRACE(std::string(c.name) + ", despike " + std::to_string(despike));
      // With despiking off these starting values are already the expected ones: the input
      // unchanged, a mask of zeros and no spikes. The call must therefore clear the mask even when
      // it does not despike.
      Vector despiked = c.spectrum;
      Mask mask(c.spectrum.size(), 0);
      int64_t spikes = 0;
      if (despike == RAMAN_DENOISE_DESPIKE_ALONE) {
        ASSERT_EQ(raman_denoise_despike(c.spectrum.data(), n, 0.0, despiked.data(), mask.data(), &spikes),
                  RAMAN_DENOISE_OK);
      }
      Vector out(c.spectrum.size());
      ASSERT_EQ(raman_denoise_any_length(despiked.data(), axis, n, out.data()), RAMAN_DENOISE_OK);
      raman_denoise_report expected;
      // The figures are taken against the despiked samples, not the raw spectrum; passing the raw
      // one would count removed spikes as part of the change.
      ASSERT_EQ(raman_denoise_quality_report(despiked.data(), out.data(), n, spikes, c.safeguard, &expected),
                RAMAN_DENOISE_OK);

      const Result r = with_report(c.spectrum, c.axis, despike);
      ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
      EXPECT_TRUE(same_bits(r.out, out));
      EXPECT_EQ(r.mask, mask);
      EXPECT_TRUE(same_report(r.report, expected));
      // The basalt fixtures have no added spikes, so no minimum is required of them.
      if (despike == RAMAN_DENOISE_DESPIKE_ALONE && c.spiked) {
        EXPECT_GE(spikes, 3) << "the fixture has spikes to remove";
      }
    }
  }
}

// Covers an ordinary spectrum and one that sets the safeguard, so the flag is compared in both
// states.
TEST(AnyLengthWithReport, FixedLengthGivesTheFixedLengthCall) {
  for (const Vector &spectrum : {with_spikes(spiked_of_length(kN)), load_test_data("rock_basalt_ipgp_G2_phase3.txt")}) {
    const Result r = with_report(spectrum, nullptr, RAMAN_DENOISE_DESPIKE_ALONE);
    Vector out(kN);
    Mask mask(kN);
    raman_denoise_report report;
    ASSERT_EQ(raman_denoise_with_report(spectrum.data(), RAMAN_DENOISE_DESPIKE_ALONE, 0.0, out.data(),
                                        mask.data(), &report),
              RAMAN_DENOISE_OK);
    EXPECT_TRUE(same_bits(r.out, out));
    EXPECT_EQ(r.mask, mask);
    EXPECT_TRUE(same_report(r.report, report));
  }
}

// Samples stored against a descending axis are despiked, denoised and
// reported on in ascending order: the exact mirror image.
TEST(AnyLengthWithReport, DescendingAxisGivesTheMirrorImage) {
  const Vector axis_2000 = uneven_axis(2000);
  const Vector spectrum = with_spikes(spiked_of_length(2000));
  for (const bool with_axis : {false, true}) {
    const Vector ascending_axis = with_axis ? axis_2000 : Vector{};
    // Empty in the case without an axis, where the loop below fills it with 0, -1, -2 and so on.
    // The ascending run then gets a null axis, so implied equal spacing is compared with equal
    // spacing spelled out.
    Vector descending_axis(ascending_axis.rbegin(), ascending_axis.rend());
    if (!with_axis) {  // equally spaced, given as a descending axis
      for (std::size_t i = 0; i < spectrum.size(); ++i) descending_axis.push_back(-static_cast<double>(i));
    }
    const Result up = with_report(spectrum, with_axis ? &ascending_axis : nullptr, RAMAN_DENOISE_DESPIKE_ALONE);
    // Samples and axis are both reversed, so each sample keeps its position and only the storage
    // order changes.
    const Result down = with_report(Vector(spectrum.rbegin(), spectrum.rend()), &descending_axis,
                                    RAMAN_DENOISE_DESPIKE_ALONE);
    ASSERT_EQ(up.status, RAMAN_DENOISE_OK);
    ASSERT_EQ(down.status, RAMAN_DENOISE_OK);
    EXPECT_TRUE(same_bits(down.out, Vector(up.out.rbegin(), up.out.rend()))) << with_axis;
    EXPECT_EQ(down.mask, Mask(up.mask.rbegin(), up.mask.rend())) << with_axis;
    // Compared without any reversal, as the figures describe the spectrum as a whole and are
    // computed in the same ascending order both times.
    EXPECT_TRUE(same_report(down.report, up.report)) << with_axis;
    // Makes sure the mirrored masks being compared actually contain flags.
    EXPECT_GE(up.report.spikes_removed, 3) << with_axis;
  }
}

TEST(AnyLengthWithReport, NonFiniteSampleGivesNaNAndSaysSo) {
  Vector spectrum = with_spikes(spiked_of_length(1200));
  // Sample 600 lies between the added spikes at 550 and 750, so it is a fault of its own and not a
  // raised spike.
  spectrum[600] = std::numeric_limits<double>::infinity();
  const Result r = with_report(spectrum, nullptr, RAMAN_DENOISE_DESPIKE_ALONE);
  // A non-finite sample counts as data, not as a bad argument, so the call succeeds and the report
  // carries the news.
  ASSERT_EQ(r.status, RAMAN_DENOISE_OK);
  EXPECT_TRUE(std::all_of(r.out.begin(), r.out.end(), [](double v) { return std::isnan(v); }));
  EXPECT_EQ(r.report.has_nan, 1);
  EXPECT_EQ(r.report.peak_weight_safeguard, 0) << "no window ran";
  EXPECT_EQ(r.mask[600], 0) << "a non-finite sample is never flagged";
}

TEST(AnyLengthWithReport, RefusesBadArgumentsWritingNothing) {
  const Vector spectrum = spiked_of_length(500);
  Vector bad_axis = uneven_axis(500);
  // A NaN gives the not-finite status, which differs from the status for a bad mode, so the case
  // with both faults shows that the axis is checked first.
  bad_axis[10] = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *name;
    const double *in;
    const double *axis;
    int64_t n;
    int despike;
    double band;
    int status;
  };
  // The largest length is passed with a buffer of only 500 samples, so it must be refused before
  // any sample is read.
  const Case cases[] = {
      {"null input", nullptr, nullptr, 500, 0, 0.0, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"too short", spectrum.data(), nullptr, 63, 0, 0.0, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"the largest length, despiking", spectrum.data(), nullptr, std::numeric_limits<int64_t>::max(),
       RAMAN_DENOISE_DESPIKE_ALONE, 0.0, RAMAN_DENOISE_ERROR_TOO_LONG},
      {"axis checked before the despiking choice", spectrum.data(), bad_axis.data(), 500, 9, 0.0,
       RAMAN_DENOISE_ERROR_AXIS_NOT_FINITE},
      {"a sequence needs a batch", spectrum.data(), nullptr, 500, RAMAN_DENOISE_DESPIKE_SEQUENCE, 0.0,
       RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"unknown mode", spectrum.data(), nullptr, 500, 9, 0.0, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"band below 2", spectrum.data(), nullptr, 500, RAMAN_DENOISE_DESPIKE_ALONE, 1.0,
       RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
  };
  for (const Case &c : cases) {
    Vector out(500, kUnwritten);
    Mask mask(500, 9);
    raman_denoise_report report;
    // Filled with a pattern so that even zeroing the report before a refusal would fail the test.
    std::memset(&report, 0x5a, sizeof report);
    const raman_denoise_report untouched = report;
    EXPECT_EQ(raman_denoise_any_length_with_report(c.in, c.axis, c.n, c.despike, c.band, out.data(),
                                                   mask.data(), &report),
              c.status)
        << c.name;
    EXPECT_TRUE(same_bits(out, Vector(500, kUnwritten))) << c.name;
    EXPECT_EQ(mask, Mask(500, 9)) << c.name;
    EXPECT_TRUE(same_report(report, untouched)) << c.name;
  }
}

}  // namespace
