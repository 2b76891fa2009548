// Spectra with cosmic-ray spikes, for the tests of denoising with despiking
// and a report: a scene of spectra that share their bands (so a spike shows
// in one spectrum only), each with a few single-sample spikes far above its
// noise.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "reference.h"
#include "synthetic_spectrum.h"

namespace spiked {

using Vector = std::vector<double>;
inline constexpr int kSamples = RAMAN_DENOISE_SAMPLES;

// count spectra of 1501 samples, one after another: the bands of
// synthetic::make(seed), their heights drifting a few per cent from one
// spectrum to the next, noise of its own in each, and in every spectrum
// `spikes` spikes of one to three samples, 50 to 200 noise deviations high,
// at random places.
inline Vector scene(int count, std::uint64_t seed, int spikes = 3) {
  const synthetic::Spectrum base = synthetic::make(seed);
  reference::Random random(seed + 1000);
  Vector all;
  for (int k = 0; k < count; ++k) {
    const double drift = 1.0 + 0.03 * std::sin(0.9 * k);
    for (int i = 0; i < kSamples; ++i) {
      const double peaks = base.clean[i] - base.background[i];
      const double value = base.background[i] + drift * peaks;
      all.push_back(value + 3.0 * random.uniform());
    }
    double *spectrum = all.data() + static_cast<std::size_t>(k) * kSamples;
    for (int s = 0; s < spikes; ++s) {
      const int width = 1 + static_cast<int>(random.uniform(0.0, 2.99));
      const int start = static_cast<int>(random.uniform(20.0, kSamples - 24.0));
      const double height = random.uniform(100.0, 400.0);
      for (int j = 0; j < width; ++j) spectrum[start + j] += height * (j == width / 2 ? 1.0 : 0.6);
    }
  }
  return all;
}

}  // namespace spiked
