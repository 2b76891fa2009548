// Seeded synthetic Raman spectra for the pipeline tests: Lorentzian and
// Gaussian peaks on a polynomial plus exponential background, with
// Poisson-like noise (standard deviation proportional to sqrt(intensity)).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/types.h"

namespace synthetic {

inline constexpr int kSamples = RAMAN_DENOISE_SAMPLES;

struct Peak {
  double center;  // sample index
  double height;  // above the background
  double width;   // half width at half maximum, in samples
  bool gaussian;
};

struct Spectrum {
  std::vector<double> background;
  std::vector<double> clean;  // background + peaks
  std::vector<double> noisy;
  std::vector<Peak> peaks;
};

inline double peak_shape(const Peak &p, double i) {
  const double u = (i - p.center) / p.width;
  if (p.gaussian) return p.height * std::exp(-0.6931471805599453 * u * u);
  return p.height / (1.0 + u * u);
}

// counts_scale sets the photon-count level: noise sigma = sqrt(counts) where
// counts = intensity * counts_scale, rescaled back.
inline Spectrum make(std::uint64_t seed, double counts_scale = 1.0) {
  reference::Random random(seed);
  Spectrum s;
  s.background.resize(kSamples);
  s.clean.resize(kSamples);
  s.noisy.resize(kSamples);

  const double level = random.uniform(200.0, 800.0);
  const double slope = random.uniform(-150.0, 150.0);
  const double curve = random.uniform(-100.0, 100.0);
  const double fluorescence = random.uniform(100.0, 600.0);
  const double decay = random.uniform(0.15, 0.6);
  const int peak_count = 4 + static_cast<int>(random.uniform(0.0, 4.0));
  for (int k = 0; k < peak_count; ++k) {
    // Keep peaks apart and away from the ends so each can be located alone.
    const double center = 100.0 + (1300.0 / peak_count) * (k + random.uniform(0.2, 0.8));
    s.peaks.push_back({center, random.uniform(300.0, 1500.0), random.uniform(3.0, 9.0),
                       random.uniform() > 0.0});
  }
  for (int i = 0; i < kSamples; ++i) {
    const double t = i / 1500.0;
    s.background[i] = level + slope * t + curve * t * t + fluorescence * std::exp(-t / decay);
    double value = s.background[i];
    for (const auto &p : s.peaks) value += peak_shape(p, i);
    s.clean[i] = value;
    // Box-Muller normal deviate scaled like shot noise.
    const double u1 = 0.5 * (random.uniform() + 1.0) + 1e-12;
    const double u2 = random.uniform();
    const double normal = std::sqrt(-2.0 * std::log(u1)) * std::cos(3.141592653589793 * u2);
    s.noisy[i] = value + normal * std::sqrt(value * counts_scale) / counts_scale;
  }
  return s;
}

}  // namespace synthetic
