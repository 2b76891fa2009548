// One worker's despiking: the work memory for spectra of n samples and the
// narrowest band kept, reused from spectrum to spectrum.  The entry points
// of despike.h and the batches of other families despike through it, so a
// spectrum gets the same bits whichever of them runs it.
#pragma once

#include <cstdint>

#include "despike/detect.h"

namespace wsj::despike {

// The narrowest band to keep: 0 (estimated from the data) or a value from
// RAMAN_DENOISE_DESPIKE_DEFAULT_BAND up; a negative result marks a value out
// of range (NaN, infinite, negative, or between 0 and the default).
double narrowest_band_or_invalid(double narrowest_band);

// count spectra of n samples, one after another: a sequence (map_width 0)
// or a raster map of rows of map_width spectra (the last row may be short).
struct Scene {
  std::int64_t count;
  std::int64_t n;
  std::int64_t map_width;
};

// What a spectrum of a scene is judged against: the scene's spectra
// (spectrum j at spectra + j n) and their flags (null: not known, as in a
// first round), the gain of the noise with the signal pooled over the
// scene's first round (0: none; a spectrum's own estimate from its few
// bright samples is off by a third and more, the detector's is one), and
// the noise the first round measured (spectrum j's NoiseRecord at noise + j
// NoiseRecord::size(n); null: measure it).
struct SceneReferences {
  const double *spectra;
  const std::uint8_t *flags;
  double noise_gain;
  const double *noise;
};

class Despiker {
 public:
  // n >= RAMAN_DENOISE_DESPIKE_MIN_SAMPLES with SpectrumWork::sizable(n);
  // band as narrowest_band_or_invalid accepts it.  false: out of memory.
  bool allocate(std::int64_t n, double band);

  // One spectrum on its own: out and mask n values each; out may be x.
  void alone(const double x[], double out[], std::uint8_t mask[]);

  // The band the last spectrum was despiked with (the estimate, for band 0).
  double band_used() const { return work_.band(); }

  // The narrowest band found with confidence in any of count spectra of n
  // samples at `in` (spectrum j at in + j n, at: its sample counted over the
  // scene), with band 0 allocated.
  NarrowestBand narrowest_clear_band_of(const double *in, std::int64_t count);

  // Spectrum k of a scene (band 0: its own estimate), whose raw samples are
  // x, judged against its neighbours in `references`; alone when it has no
  // neighbour.  x is read in full before out is written, and only x of the
  // scene's raw spectra is read, so out may be x.
  void scene_member(const Scene &scene, std::int64_t k, const double x[], const SceneReferences &references,
                    double out[], std::uint8_t mask[]);

  // The noise of the last spectrum as measured (NoiseRecord::size(n)
  // values).
  const double *noise_record() const { return work_.noise_record().alone(); }

 private:
  std::int64_t n_ = 0;
  double band_ = 0.0;
  SpectrumWork work_;
};

}  // namespace wsj::despike
