// One worker's despiking of lone spectra and of the members of a scene.
#include "despike/despiker.h"

#include <cmath>

#include "wavelet_smooth_jni/despike.h"

namespace wsj::despike {
namespace {

// Neighbours of spectrum k in a sequence (map_width 0) or a raster map of
// rows of map_width spectra (4-neighbourhood; the last row may be short).
// Any width from 1 up is valid, so the spectrum below is tested as
// width < count - k: k + width may pass the largest int64_t.
Neighbours neighbours_of(const Scene &scene, std::int64_t k, const double *spectra,
                         const std::uint8_t *flags) {
  const std::int64_t n = scene.n;
  Neighbours nb{};
  std::int64_t farther[kMaxNeighbours];
  int far_count = 0;
  // Spectrum j, and the one beyond it when `beyond` (no index is formed
  // past the scene: the tests are differences from k).
  const auto add = [&](std::int64_t j, bool beyond, std::int64_t next) {
    nb.spectrum[nb.count] = spectra + j * n;
    nb.flagged[nb.count] = flags == nullptr ? nullptr : flags + j * n;
    ++nb.count;
    if (beyond) farther[far_count++] = next;
  };
  const std::int64_t count = scene.count;
  const std::int64_t width = scene.map_width;
  if (width == 0) {
    if (k > 0) add(k - 1, k > 1, k - 2);
    if (k + 1 < count) add(k + 1, 2 < count - k, k + 2);
  } else {
    const std::int64_t column = k % width;
    if (k >= width) add(k - width, k / width >= 2, k - 2 * (k / width >= 2 ? width : 0));
    if (width < count - k) add(k + width, (count - k - 1) / width >= 2, k + 2 * ((count - k - 1) / width >= 2 ? width : 0));
    if (column > 0) add(k - 1, column > 1, k - 2);
    if (column + 1 < width && k + 1 < count) add(k + 1, column + 2 < width && 2 < count - k, k + 2);
  }
  for (int f = 0; f < far_count; ++f) {
    nb.spectrum[nb.count + f] = spectra + farther[f] * n;
    nb.flagged[nb.count + f] = flags == nullptr ? nullptr : flags + farther[f] * n;
  }
  nb.farther = far_count;
  return nb;
}

}  // namespace

double narrowest_band_or_invalid(double narrowest_band) {
  if (narrowest_band == 0.0) return 0.0;
  if (!std::isfinite(narrowest_band) || narrowest_band < RAMAN_DENOISE_DESPIKE_DEFAULT_BAND) {
    return -1.0;
  }
  return narrowest_band;
}

bool Despiker::allocate(std::int64_t n, double band) {
  n_ = n;
  band_ = band;
  return work_.allocate(n, band);
}

void Despiker::alone(const double x[], double out[], std::uint8_t mask[]) {
  despike_alone(x, n_, work_, out, mask);
}

NarrowestBand Despiker::narrowest_clear_band_of(const double *in, std::int64_t count) {
  NarrowestBand narrowest;
  for (std::int64_t k = 0; k < count; ++k) {
    const double *x = in + k * n_;
    start_judgement(x, n_, work_, work_.claimed());
    alone_noise(work_.raw(), n_, scale_floor(work_.raw(), n_), work_);
    NarrowestBand band = narrowest_clear_band(work_.raw(), n_, work_.alone_sigma(), work_.estimate_fitter());
    if (band.at >= 0) band.at += k * n_;
    if (band.other_at >= 0) band.other_at += k * n_;
    narrowest.merge(band);
  }
  return narrowest;
}

void Despiker::scene_member(const Scene &scene, std::int64_t k, const double x[],
                            const SceneReferences &references, double out[], std::uint8_t mask[]) {
  const Neighbours nb = neighbours_of(scene, k, references.spectra, references.flags);
  work_.pooled_gain = references.noise_gain;
  if (nb.count == 0) {
    alone(x, out, mask);
  } else {
    const double *measured = references.noise == nullptr ? nullptr : references.noise + k * NoiseRecord::size(n_);
    despike_against(x, n_, nb, work_, out, mask, measured);
  }
  work_.pooled_gain = 0.0;
}

}  // namespace wsj::despike
