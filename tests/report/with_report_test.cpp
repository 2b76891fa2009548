// raman_denoise_with_report against its parts called one after the other:
// raman_denoise_despike, raman_denoise on the despiked spectrum,
// raman_denoise_quality_report with the pipeline's safeguard flag.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "same_bits.h"
#include "spiked_spectra.h"
#include "test_data.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;
using Mask = std::vector<std::uint8_t>;
// Runs the one-call pipeline on spectra of the fixed length and compares it with by_parts, which
// chains the separate calls. Samples pass through optional despiking into the denoiser, and the
// quality report then sets the denoised output against the despiked samples. Further tests cover
// output written over the input, omitted mask and report, and refused arguments, which must leave
// output, mask and report as they were.
constexpr int kN = RAMAN_DENOISE_SAMPLES;
// Marks samples that a call has not written.
constexpr double kUnwritten = -1234.5;

// Reports compared field by field, bit for bit (NaN equal to NaN).
bool same_report(const raman_denoise_report &a, const raman_denoise_report &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Parts {
  Vector out;
  Mask mask;
  raman_denoise_report report;
};

// The parts, one after the other; `safeguard` is what the pipeline is known
// to do for this spectrum.
Parts by_parts(const Vector &in, int despike, double band, int safeguard) {
  // With despiking off nothing below touches the mask or the spike count, so both stay zero, as
  // the combined call must report them.
  Parts p{Vector(kN), Mask(kN, 0), {}};
  Vector despiked = in;
  int64_t spikes = 0;
  if (despike == RAMAN_DENOISE_DESPIKE_ALONE) {
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns Parts.
    EXPECT_EQ(raman_denoise_despike(in.data(), kN, band, despiked.data(), p.mask.data(), &spikes),
              RAMAN_DENOISE_OK);
  }
  // The denoiser gets its own copy, so the report below sees the despiked samples unchanged even
  // if the call writes to its input.
  Vector work = despiked;
  raman_denoise(work.data(), p.out.data());
  EXPECT_EQ(raman_denoise_quality_report(despiked.data(), p.out.data(), kN, spikes, safeguard, &p.report),
            RAMAN_DENOISE_OK);
  return p;
}

TEST(DenoiseWithReport, EqualsItsPartsCalledOneAfterAnother) {
  const Vector spiked = spiked::scene(1, 4, 5);
  Vector with_nan = spiked;
  with_nan[800] = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *name;
    Vector spectrum;
    int safeguard;  // the pipeline's peak weights scaled by magnitude
  };
  // Only the basalt expects the safeguard flag. The NaN and all-zero spectra are degenerate inputs
  // on which both routes must still agree bit for bit.
  const Case cases[] = {
      {"synthetic with spikes", spiked, 0},
      {"measured diamond", load_test_data("mineral_diamond_R050206_532.txt"), 0},
      {"measured basalt, baseline above the data", load_test_data("rock_basalt_ipgp_G2_phase3.txt"), 1},
      {"NaN", with_nan, 0},
      {"zero", Vector(kN, 0.0), 0},
  };
  for (const Case &c : cases) {
    // The calls take no length and work on kN samples, so a shorter fixture would be read past its
    // end; the test stops here instead.
    ASSERT_EQ(c.spectrum.size(), static_cast<std::size_t>(kN)) << c.name;
    for (const int despike : {RAMAN_DENOISE_DESPIKE_OFF, RAMAN_DENOISE_DESPIKE_ALONE}) {
      // With despiking off the band is ignored, so both values must then give the same result;
      // with it on, each band is compared with its own despiking run.
      for (const double band : {0.0, 3.0}) {
        SCOPED_TRACE(std::string(c.name) + ", despike " + std::to_string(despike) + ", band " +
                     std::to_string(band));
        const Parts expected = by_parts(c.spectrum, despike, band, c.safeguard);
        // A separate copy, so that a write through the input pointer shows up against c.spectrum.
        const Vector in = c.spectrum;
        Vector out(kN, kUnwritten);
        Mask mask(kN, 9);
        raman_denoise_report report;
        ASSERT_EQ(raman_denoise_with_report(in.data(), despike, band, out.data(), mask.data(), &report),
                  RAMAN_DENOISE_OK);
        EXPECT_TRUE(same_bits(out, expected.out));
        EXPECT_EQ(mask, expected.mask);
        EXPECT_TRUE(same_report(report, expected.report));
        EXPECT_TRUE(same_bits(in, c.spectrum)) << "the input is only read";
      }
    }
  }
  // The fixture really has spikes for the despiking to remove.
  raman_denoise_report report;
  Vector out(kN);
  // The mask is null while the report is still requested: either optional output can be left out
  // without the other.
  ASSERT_EQ(raman_denoise_with_report(spiked.data(), RAMAN_DENOISE_DESPIKE_ALONE, 0.0, out.data(), nullptr,
                                      &report),
            RAMAN_DENOISE_OK);
  EXPECT_GE(report.spikes_removed, 3);
}

TEST(DenoiseWithReport, InPlaceAndWithoutOptionalOutputs) {
  const Vector spectrum = spiked::scene(1, 6);
  Vector expected(kN);
  Mask mask(kN);
  raman_denoise_report report;
  ASSERT_EQ(raman_denoise_with_report(spectrum.data(), RAMAN_DENOISE_DESPIKE_ALONE, 0.0, expected.data(),
                                      mask.data(), &report),
            RAMAN_DENOISE_OK);
  Vector in_place = spectrum;
  // Input and output are one buffer here, so samples overwritten too early would change the
  // result. It must equal the run with separate buffers, which also shows that leaving out mask
  // and report does not affect the output.
  ASSERT_EQ(raman_denoise_with_report(in_place.data(), RAMAN_DENOISE_DESPIKE_ALONE, 0.0, in_place.data(),
                                      nullptr, nullptr),
            RAMAN_DENOISE_OK);
  EXPECT_TRUE(same_bits(in_place, expected)) << "out may be in";
}

TEST(DenoiseWithReport, RefusesBadArgumentsWritingNothing) {
  const Vector in = spiked::scene(1, 2);
  struct Case {
    const char *name;
    const double *in;
    // A flag instead of a pointer, because the output buffer is made afresh for each case and does
    // not exist yet when the table is built.
    bool out;
    int despike;
    double band;
    int status;
  };
  // NaN compares false with every number, so a bare `band < 2` test would let it through; its case
  // below requires a refusal.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"null input", nullptr, true, RAMAN_DENOISE_DESPIKE_OFF, 0.0, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output", in.data(), false, RAMAN_DENOISE_DESPIKE_OFF, 0.0, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"a sequence needs a batch", in.data(), true, RAMAN_DENOISE_DESPIKE_SEQUENCE, 0.0,
       RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"a map needs a batch", in.data(), true, RAMAN_DENOISE_DESPIKE_MAP, 0.0, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"unknown mode", in.data(), true, 4, 0.0, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"negative mode", in.data(), true, -1, 0.0, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"band below 2", in.data(), true, RAMAN_DENOISE_DESPIKE_ALONE, 1.5, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"NaN band", in.data(), true, RAMAN_DENOISE_DESPIKE_ALONE, nan, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
  };
  for (const Case &c : cases) {
    Vector out(kN, kUnwritten);
    Mask mask(kN, 9);
    raman_denoise_report report;
    // A pattern other than zero, so that clearing the report before refusing would be noticed too.
    std::memset(&report, 0x5a, sizeof report);
    const raman_denoise_report untouched = report;
    EXPECT_EQ(raman_denoise_with_report(c.in, c.despike, c.band, c.out ? out.data() : nullptr, mask.data(),
                                        &report),
              c.status)
        << c.name;
    EXPECT_TRUE(same_bits(out, Vector(kN, kUnwritten))) << c.name;
    // This matters most for the null output case, where mask and report are valid pointers and
    // must still be left alone.
    EXPECT_EQ(mask, Mask(kN, 9)) << c.name;
    EXPECT_TRUE(same_report(report, untouched)) << c.name;
  }
  // Without despiking the band is not looked at.
  Vector out(kN);
  // The same 1.5 is refused above when despiking is on.
  EXPECT_EQ(raman_denoise_with_report(in.data(), RAMAN_DENOISE_DESPIKE_OFF, 1.5, out.data(), nullptr, nullptr),
            RAMAN_DENOISE_OK);
}

}  // namespace
