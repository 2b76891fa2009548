// Probes of the whole denoising pipeline: output and the intermediate left in
// the input array, on spectra built from integer-derived inputs only.
#include <vector>

#include "fingerprint.h"
#include "wavelet_smooth_jni.h"

namespace {

// A cubic background, a few Lorentzian bands and uniform noise; only
// arithmetic, so the input bits are the same on every platform.
std::vector<double> spectrum(std::uint64_t seed, double noise) {
  const auto jitter = fingerprint::uniform(fingerprint::kSamples, seed);
  const auto shape = fingerprint::uniform(16, seed + 1000);
  std::vector<double> x(fingerprint::kSamples);
  for (int i = 0; i < fingerprint::kSamples; ++i) {
    const double t = (i - 750) / 750.0;
    double value = 600.0 + 150.0 * shape[0] * t + 80.0 * shape[1] * t * t + 40.0 * t * t * t;
    for (int k = 0; k < 5; ++k) {
      const double centre = 150.0 + 280.0 * k + 60.0 * shape[2 + k];
      const double width = 4.0 + 2.0 * (shape[7 + k] + 1.0);
      const double u = (i - centre) / width;
      value += (500.0 + 400.0 * shape[12 + (k % 4)]) / (1.0 + u * u);
    }
    x[i] = value + noise * jitter[i];
  }
  return x;
}

void denoise_into(fingerprint::Hasher &hash, std::vector<double> input) {
  std::vector<double> out(fingerprint::kSamples);
  raman_denoise(input.data(), out.data());
  hash.values(out.data(), out.size());
  hash.values(input.data(), input.size());
}

}  // namespace

WSJ_FINGERPRINT(raman_denoise) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) denoise_into(hash, spectrum(seed, 30.0 * seed));
}

WSJ_FINGERPRINT(raman_denoise_degenerate) {
  denoise_into(hash, std::vector<double>(fingerprint::kSamples, 1.0));             // flat
  std::vector<double> impulse(fingerprint::kSamples, 0.0);
  impulse[700] = 1.0;
  denoise_into(hash, impulse);
  denoise_into(hash, fingerprint::uniform(fingerprint::kSamples, 77));             // zero-mean noise
}
