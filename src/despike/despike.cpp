// The despiking entry points: argument checks, work memory, and the two
// rounds over a scene.  All memory is taken before the first output is
// written and detection itself cannot fail, so a failing call writes nothing.
#include <cmath>
#include <cstring>

#include "despike/detect.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/status.h"

namespace wsj::despike {
namespace {

// The accepted narrowest band, or a negative value when it is out of range.
double narrowest_band_or_invalid(double narrowest_band) {
  if (narrowest_band == 0.0) return RAMAN_DENOISE_DESPIKE_DEFAULT_BAND;
  if (!std::isfinite(narrowest_band) || narrowest_band < RAMAN_DENOISE_DESPIKE_DEFAULT_BAND) {
    return -1.0;
  }
  return narrowest_band;
}

// Neighbours of spectrum k in a sequence (map_width 0) or a raster map of
// rows of map_width spectra (4-neighbourhood; the last row may be short).
Neighbours neighbours_of(std::int64_t k, std::int64_t count, std::int64_t map_width,
                         const double *spectra, const std::uint8_t *flags, std::int64_t n) {
  Neighbours nb{};
  const auto add = [&](std::int64_t j) {
    nb.spectrum[nb.count] = spectra + j * n;
    nb.flagged[nb.count] = flags == nullptr ? nullptr : flags + j * n;
    ++nb.count;
  };
  if (map_width == 0) {
    if (k > 0) add(k - 1);
    if (k + 1 < count) add(k + 1);
    return nb;
  }
  const std::int64_t column = k % map_width;
  if (k >= map_width) add(k - map_width);
  if (k + map_width < count) add(k + map_width);
  if (column > 0) add(k - 1);
  if (column + 1 < map_width && k + 1 < count) add(k + 1);
  return nb;
}

// One round over the scene: every spectrum of `in` against the spectra of
// `references` (with their flags, if known), into out and mask.
void scene_round(const double *in, std::int64_t count, std::int64_t n, std::int64_t map_width,
                 double narrowest_band, const double *references,
                 const std::uint8_t *reference_flags, SpectrumWork &work, double *out,
                 std::uint8_t *mask) {
  const AloneLimits alone = alone_limits(narrowest_band);
  const ShapeLimits &against = limits_for(kNeighbourLimits, narrowest_band);
  for (std::int64_t k = 0; k < count; ++k) {
    const Neighbours nb = neighbours_of(k, count, map_width, references, reference_flags, n);
    if (nb.count == 0) {
      despike_alone(in + k * n, n, alone, work, out + k * n, mask + k * n);
    } else {
      despike_against(in + k * n, n, nb, against, alone, work, out + k * n, mask + k * n);
    }
  }
}

}  // namespace
}  // namespace wsj::despike

using namespace wsj::despike;

extern "C" int raman_denoise_despike(const double *in, int64_t n, double narrowest_band,
                                     double *out, uint8_t *mask, int64_t *spikes) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (n < RAMAN_DENOISE_DESPIKE_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  const double band = narrowest_band_or_invalid(narrowest_band);
  if (band < 0.0) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  if (!SpectrumWork::sizable(n)) return RAMAN_DENOISE_ERROR_TOO_LONG;

  SpectrumWork work;
  Block<std::uint8_t> flags(n);
  if (!work.allocate(n) || !flags) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  despike_alone(in, n, alone_limits(band), work, out, flags.get());
  if (mask != nullptr) std::memcpy(mask, flags.get(), static_cast<std::size_t>(n));
  if (spikes != nullptr) *spikes = count_runs(flags.get(), n);
  return RAMAN_DENOISE_OK;
}

// Round 1 judges every spectrum against its raw neighbours.  Round 2 judges
// it again against the neighbours' round-1 results, where their own spikes
// are already replaced, and lets a neighbour abstain wherever round 1
// flagged it.  Round 2 reads the raw spectrum k only while k itself is
// judged (before its result is written), so out may be in.
extern "C" int raman_denoise_despike_scene(const double *in, int64_t count, int64_t n,
                                           int64_t map_width, double narrowest_band, double *out,
                                           uint8_t *mask, int64_t *spikes) {
  if (in == nullptr || out == nullptr) return RAMAN_DENOISE_ERROR_NULL_POINTER;
  if (count < 0) return RAMAN_DENOISE_ERROR_BAD_COUNT;
  if (map_width < 0) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  if (n < RAMAN_DENOISE_DESPIKE_MIN_SAMPLES) return RAMAN_DENOISE_ERROR_TOO_SHORT;
  const double band = narrowest_band_or_invalid(narrowest_band);
  if (band < 0.0) return RAMAN_DENOISE_ERROR_BAD_ARGUMENT;
  if (!SpectrumWork::sizable(n) ||
      (count > 0 && !addressable(n, 2 * static_cast<std::int64_t>(sizeof(double)) * count))) {
    return RAMAN_DENOISE_ERROR_TOO_LONG;
  }
  if (count == 0) return RAMAN_DENOISE_OK;

  const std::int64_t values = count * n;
  SpectrumWork work;
  Block<double> first_round(values);
  Block<std::uint8_t> first_flags(values);
  Block<std::uint8_t> own_flags;
  std::uint8_t *flags = mask;
  if (flags == nullptr) flags = own_flags.allocate(values) ? own_flags.get() : nullptr;
  if (!work.allocate(n) || !first_round || !first_flags || flags == nullptr) {
    return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  }
  scene_round(in, count, n, map_width, band, in, nullptr, work, first_round.get(),
              first_flags.get());
  scene_round(in, count, n, map_width, band, first_round.get(), first_flags.get(), work, out,
              flags);
  if (spikes != nullptr) {
    for (std::int64_t k = 0; k < count; ++k) spikes[k] = count_runs(flags + k * n, n);
  }
  return RAMAN_DENOISE_OK;
}
