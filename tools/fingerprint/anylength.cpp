// Probes of any-length denoising: a refined short spectrum, an unequally
// spaced axis (ascending and descending), margins around native samples and
// overlapping windows, under the exact and the mirrored edge rule; inputs
// from arithmetic only.
#include <cstdint>
#include <vector>

#include "fingerprint.h"
#include "wavelet_smooth_jni.h"

namespace {

// Lorentzian bands on a quadratic background with uniform noise.
std::vector<double> spectrum(int64_t n, std::uint64_t seed) {
  const auto jitter = fingerprint::uniform(static_cast<std::size_t>(n), seed);
  std::vector<double> x(static_cast<std::size_t>(n));
  const double last = static_cast<double>(n - 1);
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / last;
    double value = 700.0 - 250.0 * t + 120.0 * t * t;
    for (int k = 1; k <= 4; ++k) {
      const double u = (t - 0.2 * k) * (last / (3.0 + 2.0 * k));
      value += (300.0 * k) / (1.0 + u * u);
    }
    x[static_cast<std::size_t>(i)] = value + 20.0 * jitter[static_cast<std::size_t>(i)];
  }
  return x;
}

// Raman shifts with a step growing by about 30 % across the range.
std::vector<double> uneven_axis(int64_t n) {
  std::vector<double> axis(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(n - 1);
    axis[static_cast<std::size_t>(i)] = 150.0 + 3000.0 * (u + 0.15 * u * (1.0 - u));
  }
  return axis;
}

void denoise_into(fingerprint::Hasher &hash, const std::vector<double> &in, const double *axis,
                  int edges = RAMAN_DENOISE_EDGES_EXACT) {
  std::vector<double> out(in.size());
  const int64_t n = static_cast<int64_t>(in.size());
  const int status = edges == RAMAN_DENOISE_EDGES_EXACT
                         ? raman_denoise_any_length(in.data(), axis, n, out.data())
                         : raman_denoise_any_length_edges(in.data(), axis, n, edges, out.data());
  hash.value(status);
  hash.values(out.data(), out.size());
}

}  // namespace

WSJ_FINGERPRINT(raman_denoise_any_length) {
  denoise_into(hash, spectrum(64, 1), nullptr);
  denoise_into(hash, spectrum(700, 2), nullptr);
  denoise_into(hash, spectrum(1450, 3), nullptr);
  denoise_into(hash, spectrum(4000, 4), nullptr);
  const auto axis = uneven_axis(900);
  denoise_into(hash, spectrum(900, 5), axis.data());
  const std::vector<double> descending(axis.rbegin(), axis.rend());
  denoise_into(hash, spectrum(900, 5), descending.data());
  const auto long_axis = uneven_axis(2600);
  denoise_into(hash, spectrum(2600, 6), long_axis.data());
}

// The mirrored rule: levelled margins around a refined grid, around native
// samples with narrow margins, around 1501 samples resampled onto 1481, on an
// uneven axis both ways, and in windows.
WSJ_FINGERPRINT(raman_denoise_edges_mirrored) {
  const int mirrored = RAMAN_DENOISE_EDGES_MIRRORED;
  denoise_into(hash, spectrum(64, 11), nullptr, mirrored);
  denoise_into(hash, spectrum(1470, 12), nullptr, mirrored);
  denoise_into(hash, spectrum(1501, 13), nullptr, mirrored);
  const auto axis = uneven_axis(1501);
  denoise_into(hash, spectrum(1501, 14), axis.data(), mirrored);
  const std::vector<double> descending(axis.rbegin(), axis.rend());
  denoise_into(hash, spectrum(1501, 14), descending.data(), mirrored);
  denoise_into(hash, spectrum(4000, 15), nullptr, mirrored);
}
