// Probes of the quality figures of 1.2: raman_denoise_assess on a noisy
// spectrum and its denoised copy (independent noise, noise interpolated from
// coarser pixels), and raman_denoise_any_length_with_quality with despiking
// under both edge rules; inputs from arithmetic only.
#include <cstdint>
#include <vector>

#include "fingerprint.h"
#include "wavelet_smooth_jni.h"

namespace {

// Bands on a sloping background with uniform noise of the given spacing:
// `step` samples per noise value, linearly interpolated between them.
std::vector<double> spectrum(int64_t n, std::uint64_t seed, int64_t step) {
  const auto noise = fingerprint::uniform(static_cast<std::size_t>(n / step + 2), seed);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n - 1);
    double value = 900.0 - 400.0 * t;
    for (int k = 1; k <= 3; ++k) {
      const double u = (t - 0.25 * k) * (static_cast<double>(n) / (2.0 + 3.0 * k));
      value += (250.0 * k) / (1.0 + u * u);
    }
    const int64_t j = i / step;
    const double f = static_cast<double>(i % step) / static_cast<double>(step);
    const double e = noise[static_cast<std::size_t>(j)] + f * (noise[static_cast<std::size_t>(j + 1)] -
                                                               noise[static_cast<std::size_t>(j)]);
    x[static_cast<std::size_t>(i)] = value + 15.0 * e;
  }
  // A spike for the despiking runs.
  x[static_cast<std::size_t>(n / 3)] += 400.0;
  return x;
}

void quality_into(fingerprint::Hasher &hash, const raman_denoise_quality &q) {
  hash.value(q.noise_sigma);
  hash.value(q.noise_correlation);
  hash.value(q.peak_height);
  hash.value(q.peak_snr_before);
  hash.value(q.removed_sigma);
  hash.value(q.removed_to_noise);
  hash.value(q.distortion);
  hash.value(q.narrowest_band);
  hash.value(q.spikes_removed);
  hash.value(q.negative_samples);
  hash.value(q.peak_weight_safeguard);
  hash.value(q.has_nan);
  hash.value(q.distortion_warning);
}

}  // namespace

WSJ_FINGERPRINT(raman_denoise_quality) {
  for (const int64_t step : {1, 2, 3}) {
    const std::vector<double> in = spectrum(1501, 20 + static_cast<std::uint64_t>(step), step);
    std::vector<double> out(in.size());
    hash.value(raman_denoise_any_length_edges(in.data(), nullptr, 1501, RAMAN_DENOISE_EDGES_MIRRORED, out.data()));
    raman_denoise_quality q{};
    hash.value(raman_denoise_assess(in.data(), out.data(), 1501, 0, 0, &q));
    quality_into(hash, q);
  }
  for (const int edges : {RAMAN_DENOISE_EDGES_EXACT, RAMAN_DENOISE_EDGES_MIRRORED}) {
    for (const int64_t n : {700, 1501, 2600}) {
      const std::vector<double> in = spectrum(n, 30 + static_cast<std::uint64_t>(n), 1);
      std::vector<double> out(in.size());
      std::vector<std::uint8_t> mask(in.size());
      raman_denoise_quality q{};
      hash.value(raman_denoise_any_length_with_quality(in.data(), nullptr, n, edges, RAMAN_DENOISE_DESPIKE_ALONE,
                                                       0.0, out.data(), mask.data(), &q));
      hash.values(out.data(), out.size());
      hash.values(mask.data(), mask.size());
      quality_into(hash, q);
    }
  }
}
