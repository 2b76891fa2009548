// The despiking entry points: argument checks, work memory, and the two
// rounds over a scene.  All memory is taken before the first output is
// written and detection itself cannot fail, so a failing call writes nothing.
#include <cstring>

#include "despike/despiker.h"
#include "wavelet_smooth_jni/despike.h"
#include "wavelet_smooth_jni/status.h"

namespace wsj::despike {
namespace {

// One round over the scene: every spectrum of `in` against the spectra of
// `references` (with their flags, if known), into out and mask.
void scene_round(const double *in, const Scene &scene, const double *references,
                 const std::uint8_t *reference_flags, Despiker &despiker, double *out,
                 std::uint8_t *mask) {
  const std::int64_t n = scene.n;
  for (std::int64_t k = 0; k < scene.count; ++k) {
    despiker.scene_member(scene, k, in + k * n, references, reference_flags, out + k * n,
                          mask + k * n);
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

  Despiker despiker;
  Block<std::uint8_t> flags(n);
  if (!despiker.allocate(n, band) || !flags) return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  despiker.alone(in, out, flags.get());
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
  // The first round keeps count x n values and flags (9 bytes each; 16
  // checked, as before).
  if (!SpectrumWork::sizable(n) ||
      !addressable(count, n, 2 * static_cast<std::int64_t>(sizeof(double)))) {
    return RAMAN_DENOISE_ERROR_TOO_LONG;
  }
  if (count == 0) return RAMAN_DENOISE_OK;

  const std::int64_t values = count * n;
  const Scene scene{count, n, map_width};
  Despiker despiker;
  Block<double> first_round(values);
  Block<std::uint8_t> first_flags(values);
  Block<std::uint8_t> own_flags;
  std::uint8_t *flags = mask;
  if (flags == nullptr) flags = own_flags.allocate(values) ? own_flags.get() : nullptr;
  if (!despiker.allocate(n, band) || !first_round || !first_flags || flags == nullptr) {
    return RAMAN_DENOISE_ERROR_OUT_OF_MEMORY;
  }
  scene_round(in, scene, in, nullptr, despiker, first_round.get(), first_flags.get());
  scene_round(in, scene, first_round.get(), first_flags.get(), despiker, out, flags);
  if (spikes != nullptr) {
    for (std::int64_t k = 0; k < count; ++k) spikes[k] = count_runs(flags + k * n, n);
  }
  return RAMAN_DENOISE_OK;
}
