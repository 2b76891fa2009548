// Geometry, thresholds and band-shape limits of the spike detector.
//
// A candidate spike is a gap of 1..3 consecutive samples.  Its surroundings
// are the kOutside samples on each side; a model fitted to them predicts the
// gap, and the excess E_j = x_j - prediction_j of the gap samples is judged
// against the noise scale s and the model's misfit rho on the surroundings.
// The thresholds were chosen on the benchmark in bench/despike_benchmark.py
// (docs/quality-and-performance.md, "Despiking").
#pragma once

#include <cstddef>
#include <cstdint>

namespace wsj::despike {

inline constexpr int kOutside = 4;   // samples each side of a gap
inline constexpr int kMaxWidth = 3;  // widest spike

// Noise scale: robust spread evaluated once per block of kScaleBlock
// samples over +-half_window samples around it; for a spectrum alone over a
// wider window and only where it clearly exceeds the spectrum's typical
// noise (the spread of a median over 100 samples is about 16 %).
inline constexpr std::int64_t kScaleBlock = 32;
struct ScaleWindows {
  std::int64_t scene_half_window = 50;
  std::int64_t alone_half_window = 100;
  double alone_weight = 0.85;
};
inline constexpr ScaleWindows kScaleWindows{};
// median |e| * kMadToSigma estimates the standard deviation of Gaussian e;
// so does the 80th percentile of |e| divided by kUpperQuantile (the fallback
// when the median is zero).
inline constexpr double kMadToSigma = 1.4826;
inline constexpr double kUpperQuantile = 1.2816;
// Residuals one spike of kMaxWidth samples lifts (the three-point excess:
// the spike and one sample each side).
inline constexpr std::int64_t kSpikeResiduals = kMaxWidth + 2;
// A spectrum with more than this share of its samples at its lowest value
// is clipped there; the noise is judged from at least kFewestUnclipped
// residuals of samples above it.
inline constexpr double kClippedShare = 0.05;
inline constexpr std::int64_t kFewestUnclipped = 32;
// Share of the largest residuals left out of the scale of sparse residuals.
inline constexpr double kSparseTrim = 0.02;
// No scale below this many units in the last place of the largest sample:
// differences of that size are rounding, not noise.
inline constexpr double kScaleFloorUlps = 64.0;
// Samples whose signal exceeds this many noise scales tell how the noise
// grows with the signal.
inline constexpr double kBrightSignal = 20.0;
// Fewest such samples that the growth is judged from.
inline constexpr std::int64_t kFewestBright = 16;
// Share of the samples, the dimmest, whose noise the growth starts from.
inline constexpr double kDimShare = 0.2;
// A residual this many times the median |residual| of the 13 samples around
// it is a local outlier (a spike, or the top of a narrow band): the
// residuals near it say nothing about how the noise grows.  For Gaussian
// residuals 6 medians are about 4 standard deviations.
inline constexpr double kLocalOutlier = 6.0;
inline constexpr std::int64_t kOutlierHalfWindow = 6;

// Acceptance passes: each pass judges the spectrum with the spikes accepted
// so far replaced.
inline constexpr int kPasses = 4;

// Thresholds of one spectrum alone, in units of the noise standard deviation
// (the likelihood ratio: in units of its square).
struct SingleThresholds {
  double screen = 3.0;  // largest excess over the cubic through the surroundings ...
  double screen_misfit = 2.0;  // ... when the cubic's misfit rho is at most this
  double peak = 5.0;    // largest excess over the band fit of the surroundings
  double each = 1.0;    // every sample of the run above that fit
  double significance[kMaxWidth] = {16.0, 23.0, 26.0};  // likelihood ratio, by run width
  double shape_error = 0.01;  // real band shapes differ from the model by this share of the height
  double one_sided = 1.0;     // apex above both one-sided straight continuations
  double score_offset = 2.0;   // a run's score: its excess minus this per sample
  double band_significance = 16.0;  // a band of the surroundings lowers their misfit this much
  double pair_spread = 2.0;    // one band leaves this many sd above noise: try two
  double misfit_spread = 3.0;  // misfit of the surroundings beyond this many sd above noise ...
  double misfit_weight = 1.0;  // ... raises the needed ratio with this weight
  double side = 6.0;  // a spike's side sample stands this far above its surroundings' model ...
  double side_share = 0.1;   // ... and this share of the spike's largest excess,
  double beyond_side = 3.0;  // ... and the sample beyond it less than this
};

// Parameters of a line-plus-band fit: the line, centre, width and the two
// heights.
inline constexpr int kBandParameters = 6;

// Longest run of replaced samples that is refitted at the end.
inline constexpr int kMaxRefit = 2 * kMaxWidth;

// Thresholds against neighbouring spectra, in units of the noise scale of
// the spectrum-minus-neighbours residual.
struct SceneThresholds {
  double peak = 5.0;                   // largest excess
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
// against a straight line plus a scaled neighbour spectrum, for gap widths
// 1, 2, 3: the supremum over pseudo-Voigt
// profiles (Gaussian to Lorentzian) at every sub-sample position, raised by
// 3 %.  Computed by tools/despike/band_limits.py.
struct ShapeLimits {
  double narrowest_band;
  double max_ratio[kMaxWidth];
  double min_ratio[kMaxWidth];
};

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

}  // namespace wsj::despike
