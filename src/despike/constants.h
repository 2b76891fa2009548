// Geometry, thresholds and band-shape limits of the spike detector.
//
// A candidate spike is a gap of 1..3 consecutive samples.  Its surroundings
// are the kOutside samples on each side; a model fitted to them predicts the
// gap, and the excess E_j = x_j - prediction_j of the gap samples is judged
// against the noise scale s and the model's misfit rho on the surroundings.
// The thresholds were chosen on the benchmark in bench/despike_benchmark.py
// (README "Despiking and quality report").
#pragma once

#include <cstdint>

namespace wsj::despike {

inline constexpr int kOutside = 4;   // samples each side of a gap
inline constexpr int kMaxWidth = 3;  // widest spike

// Noise scale: robust spread over +-kScaleHalfWindow samples, evaluated once
// per block of kScaleBlock samples.
inline constexpr std::int64_t kScaleHalfWindow = 50;
inline constexpr std::int64_t kScaleBlock = 16;
// median |e| * kMadToSigma estimates the standard deviation of Gaussian e;
// so does the 80th percentile of |e| divided by kUpperQuantile (the fallback
// when the median is zero).
inline constexpr double kMadToSigma = 1.4826;
inline constexpr double kUpperQuantile = 1.2816;
// No scale below this many units in the last place of the largest sample:
// differences of that size are rounding, not noise.
inline constexpr double kScaleFloorUlps = 64.0;
// Samples whose signal exceeds this many noise scales tell how the noise
// grows with the signal.
inline constexpr double kBrightSignal = 20.0;

// Acceptance passes: each pass judges the spectrum with the spikes accepted
// so far replaced.
inline constexpr int kPasses = 4;

// Thresholds of one spectrum alone, in units of the noise standard deviation.
struct SingleThresholds {
  double peak = 5.0;           // largest excess
  double each = 3.0;           // every sample of the gap (also the score offset)
  double margin = 2.0;         // largest excess beyond the band-shape allowance
  double one_sided = 1.0;      // apex above both one-sided straight extrapolations
  double noise_misfit = 4.0;   // rho^2 below this many s^2 is noise, not structure
  double misfit_spread = 0.5;  // noise lowers a band's rho by about s / 2 (one sd)
};

// Thresholds against neighbouring spectra, in units of the noise scale of
// the spectrum-minus-neighbours residual.
struct SceneThresholds {
  double peak = 4.5;                   // largest excess
  double each = 2.5;                   // every sample of the gap (also the score offset)
  double margin = 2.0;                 // largest excess beyond the band-shape allowance
  double abstain = 5.0;                // a neighbour's deficit this large: it has a spike
  double misfit_excess = 16.0;         // fit worse than the best by this many s^2: spoilt
  double noise_misfit = 4.0;           // rho^2 below this many s^2 is noise, not structure
  double ratio_prior_sd = 1.0 / 16.0;  // spread of the intensity ratio with nothing to fit
};

inline constexpr SingleThresholds kSingle{};
inline constexpr SceneThresholds kScene{};

// Largest ratios E_max / rho and E_min / rho (all E_j > 0) that a band of
// at least the given width (full width at half maximum, in samples) reaches
// under a model, for gap widths 1, 2, 3: the supremum over pseudo-Voigt
// profiles (Gaussian to Lorentzian) at every sub-sample position, raised by
// 3 %.  Computed by tools/despike/band_limits.py.
struct ShapeLimits {
  double narrowest_band;
  double max_ratio[kMaxWidth];
  double min_ratio[kMaxWidth];
};

// The same for two overlapping bands of at least the given width (any
// widths up to 30, height ratios 1/20..20, centres up to two widths apart):
// the largest ratios a seeded random search of 100,000 pairs found, raised
// by 20 %.
// They apply to the part of rho beyond the noise, which only such structure
// in the surroundings produces.
struct PairLimits {
  double narrowest_band;
  double max_ratio[kMaxWidth];
  double min_ratio[kMaxWidth];
};

// Cubic fitted to the surroundings (a spectrum alone).
inline constexpr ShapeLimits kCubicLimits[] = {
    {2.0, {4.64, 8.45, 36.9}, {4.64, 8.07, 17.6}},
    {2.5, {3.52, 6.32, 14.6}, {3.52, 5.94, 7.96}},
    {3.0, {2.91, 5.07, 10.9}, {2.91, 4.83, 5.91}},
    {4.0, {2.27, 3.73, 7.28}, {2.27, 3.59, 4.58}},
};

inline constexpr PairLimits kCubicPairLimits[] = {
    {2.0, {10.1, 31.4, 108}, {10.1, 21.8, 34.5}},
    {2.5, {8.84, 18, 57.6}, {8.84, 15.8, 23.8}},
    {3.0, {6.15, 13.2, 50.3}, {6.15, 12.3, 19.9}},
    {4.0, {4.36, 8.96, 24.8}, {4.36, 8.64, 13.6}},
};

// Straight line plus a scaled neighbour spectrum (a scene).
inline constexpr ShapeLimits kNeighbourLimits[] = {
    {2.0, {4.06, 8.06, 32.8}, {4.06, 7.84, 16.1}},
    {2.5, {3.18, 4.86, 12}, {3.18, 4.62, 7.47}},
    {3.0, {2.68, 3.96, 6.86}, {2.68, 3.75, 4.85}},
    {4.0, {2.15, 2.98, 4.63}, {2.15, 2.87, 3.33}},
};

// The table entry for a narrowest band: the widest tabulated width not above
// it (narrowest_band >= 2).
template <typename Limits, std::size_t N>
const Limits &limits_for(const Limits (&table)[N], double narrowest_band) {
  std::size_t chosen = 0;
  for (std::size_t i = 1; i < N; ++i) {
    if (table[i].narrowest_band <= narrowest_band) chosen = i;
  }
  return table[chosen];
}

// What the lone judgement needs: single-band and band-pair limits.
struct AloneLimits {
  const ShapeLimits &band;
  const PairLimits &pair;
};

inline AloneLimits alone_limits(double narrowest_band) {
  return {limits_for(kCubicLimits, narrowest_band), limits_for(kCubicPairLimits, narrowest_band)};
}

}  // namespace wsj::despike
