// Writes the cases the despiking JVM test feeds to despike and
// smoothWithReport, with what raman_denoise_despike and
// raman_denoise_with_report compute for them from C.  Little-endian:
//   int32 count; per case: int32 n, float64 band, n spectrum values,
//     n despiked values, n mask bytes, int64 spikes
//   int32 count; per case: int32 despike (0/1), float64 band, 1501 spectrum
//     values, 1501 denoised values, 1501 mask bytes, 4 float64 figures
//     (noise sigma, peak SNR before, output noise sigma, peak SNR after),
//     4 int64 counts (spikes, negative samples, safeguard, NaN)
//   int32 count; per case: int32 n, int32 has_axis, int32 despike (0/1),
//     float64 band, n spectrum values, n axis values if has_axis, n denoised
//     values, n mask bytes, 8 float64 figures and 5 int64 counts of
//     raman_denoise_any_length_with_quality with exact edges (in the order
//     of SpectrumQuality's constructor)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "spiked_spectra.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;
constexpr int kN = RAMAN_DENOISE_SAMPLES;

template <typename T>
void put(std::ofstream &out, const T *values, std::size_t count) {
  out.write(reinterpret_cast<const char *>(values), static_cast<std::streamsize>(count * sizeof(T)));
}

template <typename T>
void put(std::ofstream &out, T value) {
  put(out, &value, 1);
}

Vector basalt() {
  std::ifstream file(std::string(WSJ_TEST_DATA_DIR) + "/rock_basalt_ipgp_G2_phase3.txt");
  Vector v(kN);
  for (double &x : v) file >> x;
  return v;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);

  // Despiking: spectra of several lengths, the default band and wider ones.
  const Vector scene = spiked::scene(3, 21, 6);
  Vector with_nan(scene.begin(), scene.begin() + kN);
  with_nan[500] = std::numeric_limits<double>::quiet_NaN();
  struct DespikeCase {
    Vector spectrum;
    double band;
  };
  const DespikeCase despike_cases[] = {
      {Vector(scene.begin(), scene.begin() + kN), 0.0},
      {Vector(scene.begin() + kN, scene.begin() + 2 * kN), 4.0},
      {Vector(scene.begin() + 2 * kN, scene.begin() + 2 * kN + 300), 2.5},
      {Vector(scene.begin(), scene.begin() + 9), 0.0},
      {with_nan, 0.0},
  };
  put(out, static_cast<int32_t>(sizeof despike_cases / sizeof despike_cases[0]));
  for (const DespikeCase &c : despike_cases) {
    const auto n = static_cast<int32_t>(c.spectrum.size());
    Vector despiked(c.spectrum.size());
    std::vector<std::uint8_t> mask(c.spectrum.size());
    int64_t spikes = 0;
    if (raman_denoise_despike(c.spectrum.data(), n, c.band, despiked.data(), mask.data(), &spikes) !=
        RAMAN_DENOISE_OK) {
      return 1;
    }
    put(out, n);
    put(out, c.band);
    put(out, c.spectrum.data(), c.spectrum.size());
    put(out, despiked.data(), despiked.size());
    put(out, mask.data(), mask.size());
    put(out, spikes);
  }

  // Denoising with a report: with and without despiking, the safeguard
  // (basalt) and NaN.
  struct ReportCase {
    Vector spectrum;
    int32_t despike;
    double band;
  };
  const ReportCase report_cases[] = {
      {despike_cases[0].spectrum, 1, 0.0}, {despike_cases[0].spectrum, 0, 0.0},
      {despike_cases[1].spectrum, 1, 3.0}, {basalt(), 1, 0.0},
      {with_nan, 1, 0.0},
  };
  put(out, static_cast<int32_t>(sizeof report_cases / sizeof report_cases[0]));
  for (const ReportCase &c : report_cases) {
    Vector denoised(kN);
    std::vector<std::uint8_t> mask(kN);
    raman_denoise_report report;
    const int mode = c.despike != 0 ? RAMAN_DENOISE_DESPIKE_ALONE : RAMAN_DENOISE_DESPIKE_OFF;
    if (raman_denoise_with_report(c.spectrum.data(), mode, c.band, denoised.data(), mask.data(), &report) !=
        RAMAN_DENOISE_OK) {
      return 1;
    }
    const double figures[4] = {report.noise_sigma, report.peak_snr_before, report.output_noise_sigma,
                               report.peak_snr_after};
    const int64_t counts[4] = {report.spikes_removed, report.negative_samples, report.peak_weight_safeguard,
                               report.has_nan};
    put(out, c.despike);
    put(out, c.band);
    put(out, c.spectrum.data(), kN);
    put(out, denoised.data(), kN);
    put(out, mask.data(), kN);
    put(out, figures, 4);
    put(out, counts, 4);
  }

  // Any length with the 1.2 figures: equally spaced 1024 and 1501, an
  // uneven ascending and descending axis, without despiking, and NaN.
  const Vector spectrum_1024(scene.begin(), scene.begin() + 1024);
  Vector uneven(2000), falling(2000);
  for (int i = 0; i < 2000; ++i) {
    uneven[static_cast<std::size_t>(i)] = 150.0 + 1.6 * i + 0.0002 * i * i;
    falling[static_cast<std::size_t>(1999 - i)] = uneven[static_cast<std::size_t>(i)];
  }
  const Vector spectrum_2000(scene.begin(), scene.begin() + 2000);
  struct AnyLengthCase {
    Vector spectrum;
    Vector axis;  // empty: none
    int32_t despike;
    double band;
  };
  const AnyLengthCase any_length_cases[] = {
      {spectrum_1024, {}, 1, 0.0},        {despike_cases[0].spectrum, {}, 1, 2.5},
      {spectrum_2000, uneven, 1, 0.0},    {Vector(spectrum_2000.rbegin(), spectrum_2000.rend()), falling, 1, 0.0},
      {spectrum_1024, {}, 0, 0.0},        {with_nan, {}, 1, 0.0},
  };
  put(out, static_cast<int32_t>(sizeof any_length_cases / sizeof any_length_cases[0]));
  for (const AnyLengthCase &c : any_length_cases) {
    const auto n = static_cast<int32_t>(c.spectrum.size());
    Vector denoised(c.spectrum.size());
    std::vector<std::uint8_t> mask(c.spectrum.size());
    raman_denoise_quality q;
    const int mode = c.despike != 0 ? RAMAN_DENOISE_DESPIKE_ALONE : RAMAN_DENOISE_DESPIKE_OFF;
    if (raman_denoise_any_length_with_quality(c.spectrum.data(), c.axis.empty() ? nullptr : c.axis.data(), n,
                                              RAMAN_DENOISE_EDGES_EXACT, mode, c.band, denoised.data(), mask.data(),
                                              &q) != RAMAN_DENOISE_OK) {
      return 1;
    }
    const double figures[8] = {q.noise_sigma,   q.noise_correlation, q.peak_height, q.peak_snr_before,
                               q.removed_sigma, q.removed_to_noise,  q.distortion,  q.narrowest_band};
    const int64_t counts[5] = {q.spikes_removed, q.negative_samples, q.peak_weight_safeguard, q.has_nan,
                               q.distortion_warning};
    put(out, n);
    put(out, static_cast<int32_t>(c.axis.empty() ? 0 : 1));
    put(out, c.despike);
    put(out, c.band);
    put(out, c.spectrum.data(), c.spectrum.size());
    if (!c.axis.empty()) put(out, c.axis.data(), c.axis.size());
    put(out, denoised.data(), denoised.size());
    put(out, mask.data(), mask.size());
    put(out, figures, 8);
    put(out, counts, 5);
  }
  return out.good() ? 0 : 1;
}
