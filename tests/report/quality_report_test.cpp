// The quality report of one denoised spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/pipeline.h"
#include "wavelet_smooth_jni/report.h"
#include "wavelet_smooth_jni/status.h"

namespace {

using Vector = std::vector<double>;

constexpr std::int64_t kN = 1501;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

raman_denoise_report report_of(const Vector &in, const Vector &out, std::int64_t spikes = 0,
                               int safeguard = -1) {
  raman_denoise_report r{};
  EXPECT_EQ(raman_denoise_quality_report(in.data(), out.data(), static_cast<std::int64_t>(in.size()),
                                         spikes, safeguard, &r),
            RAMAN_DENOISE_OK);
  return r;
}

double sigma_of(const Vector &x) {
  double sigma = 0.0;
  EXPECT_EQ(raman_denoise_noise_sigma(x.data(), static_cast<std::int64_t>(x.size()), &sigma),
            RAMAN_DENOISE_OK);
  return sigma;
}

// (largest - median) computed from a sorted copy.
double peak_signal(Vector x) {
  std::sort(x.begin(), x.end());
  const std::size_t n = x.size();
  const double median = n % 2 == 1 ? x[n / 2] : x[n / 2 - 1] + (x[n / 2] - x[n / 2 - 1]) / 2.0;
  return x.back() - median;
}

Vector denoised(const Vector &in) {
  Vector work = in;
  Vector out(kN);
  raman_denoise(work.data(), out.data());
  return out;
}

// Every field for a denoised synthetic spectrum: the noise figures are the
// finest-level estimates of input and output, the peak signal-to-noise the
// peak over the median divided by them, the counts those of the arrays,
// the caller's values passed through.  Denoising leaves far less
// sample-to-sample noise, so the figure after is the larger.
TEST(QualityReport, FieldsOfADenoisedSpectrum) {
  const Vector in = synthetic::make(4).noisy;
  Vector out = denoised(in);
  out[10] = -3.0;
  out[11] = -0.0;  // not below zero
  const std::int64_t negatives = std::count_if(out.begin(), out.end(), [](double v) { return v < 0.0; });
  const raman_denoise_report r = report_of(in, out, 3, 0);
  EXPECT_EQ(r.noise_sigma, sigma_of(in));
  EXPECT_EQ(r.output_noise_sigma, sigma_of(out));
  EXPECT_EQ(r.peak_snr_before, peak_signal(in) / r.noise_sigma);
  EXPECT_EQ(r.peak_snr_after, peak_signal(out) / r.output_noise_sigma);
  EXPECT_GT(r.peak_snr_after, 3.0 * r.peak_snr_before);
  EXPECT_EQ(r.spikes_removed, 3);
  EXPECT_EQ(r.negative_samples, negatives);
  EXPECT_GE(negatives, 1);
  EXPECT_EQ(r.peak_weight_safeguard, 0);
  EXPECT_EQ(r.has_nan, 0);
}

// A NaN anywhere in the input (the pipeline then gives NaN everywhere) or
// in the output sets the flag; the figures of the NaN output are NaN.
TEST(QualityReport, NaNFlag) {
  Vector in = synthetic::make(5).noisy;
  in[800] = kNaN;
  const Vector out = denoised(in);
  const raman_denoise_report r = report_of(in, out);
  EXPECT_EQ(r.has_nan, 1);
  EXPECT_TRUE(std::isfinite(r.noise_sigma));
  EXPECT_TRUE(std::isnan(r.output_noise_sigma));
  EXPECT_TRUE(std::isnan(r.peak_snr_after));
  EXPECT_EQ(r.negative_samples, 0);

  const Vector clean = synthetic::make(5).noisy;
  Vector bad_out = clean;
  bad_out[3] = kNaN;
  EXPECT_EQ(report_of(clean, bad_out).has_nan, 1);
  EXPECT_EQ(report_of(clean, clean).has_nan, 0);
}

// Without noise there is nothing to divide by: zeros have peak
// signal-to-noise 0, one positive sample among zeros +Inf.
TEST(QualityReport, NoNoise) {
  const Vector flat(kN, 0.0);
  const raman_denoise_report r = report_of(flat, flat);
  EXPECT_EQ(r.noise_sigma, 0.0);
  EXPECT_EQ(r.peak_snr_before, 0.0);
  EXPECT_EQ(r.peak_snr_after, 0.0);
  Vector peak = flat;
  peak[700] = 20.0;
  EXPECT_EQ(report_of(peak, peak).peak_snr_before, std::numeric_limits<double>::infinity());
}

// Each bad argument gives its status and leaves the report as it was.
TEST(QualityReport, ErrorStatuses) {
  const Vector x(kN, 1.0);
  struct Case {
    const char *name;
    const double *in, *out;
    std::int64_t n, spikes;
    int safeguard;
    bool report_null;
    int status;
  };
  const Case cases[] = {
      {"null input", nullptr, x.data(), kN, 0, 0, false, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null output", x.data(), nullptr, kN, 0, 0, false, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"null report", x.data(), x.data(), kN, 0, 0, true, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"seven samples", x.data(), x.data(), 7, 0, 0, false, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"negative spikes", x.data(), x.data(), kN, -1, 0, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"safeguard 2", x.data(), x.data(), kN, 0, 2, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"safeguard -2", x.data(), x.data(), kN, 0, -2, false, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
  };
  for (const Case &c : cases) {
    raman_denoise_report r{};
    r.spikes_removed = 99;
    EXPECT_EQ(raman_denoise_quality_report(c.in, c.out, c.n, c.spikes, c.safeguard,
                                           c.report_null ? nullptr : &r),
              c.status)
        << c.name;
    EXPECT_EQ(r.spikes_removed, 99) << c.name;
  }
  for (int safeguard : {-1, 0, 1}) EXPECT_EQ(report_of(x, x, 0, safeguard).peak_weight_safeguard, safeguard);
}

}  // namespace
