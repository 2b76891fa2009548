// The narrowest real band of a spectrum, judged from the spectrum itself:
// what despiking with narrowest_band 0 keeps.
#pragma once

#include <cstdint>

#include "despike/band_fit.h"

namespace wsj::despike {

// Narrowest width that an estimate may give, and the widths it is rounded
// down to (each has shared band tables).
// Wider estimates cut weak narrow features of measured spectra (shoulders,
// small bands too weak to be found with confidence) that 3 keeps.
inline constexpr double kEstimatedBands[] = {1.5, 2.0, 2.5, 3.0};
// The width kept when the spectrum holds no band found with confidence.
inline constexpr double kBandWhenNoneFound = 2.0;

// The narrowest band found with confidence: full width at half maximum in
// samples and the sample of its top (at -1 and width 0 when none).
struct NarrowestBand {
  double width = 0.0;
  std::int64_t at = -1;
  // Bands found that are narrower than RAMAN_DENOISE_DESPIKE_DEFAULT_BAND
  // once rounded (one alone may be a spike shaped like a band), and the
  // narrowest of the others.
  int narrower_than_default = 0;
  // Of those, the ones whose shape shows beyond any spike's run: bands.
  int surely_narrower = 0;
  double other_width = 0.0;
  std::int64_t other_at = -1;
  // Folds in the bands found in another spectrum (at: counted over both).
  void merge(const NarrowestBand &more);
  // The narrowest band that counts: one below the default only when
  // another one is or its shape shows it to be a band.
  NarrowestBand counted() const;
};

// Bands found with confidence in x (n samples, noise standard deviation
// sigma[i] at sample i): local maxima at least kClearProminence sigma above
// the lower of the lowest samples within kPeakReach on either side, whose
// full width at half that prominence (linear interpolation between samples)
// can be measured within kPeakReach, and which a line plus one band at least
// kEstimatedBands[0] wide fits within noise on the top and six samples
// each side (a spike's shape is no band's).  The narrowest of them; fitter
// prepared for kEstimatedBands[0].
NarrowestBand narrowest_clear_band(const double x[], std::int64_t n, const double sigma[],
                                   const BandFitter &fitter);

// The narrowest band to keep for the bands found: the widest of
// kEstimatedBands not above kEstimateShare of the width of the narrowest
// that counts (kBandWhenNoneFound without one).
double band_to_keep(const NarrowestBand &band);

}  // namespace wsj::despike
