// Spikes of one spectrum judged against its neighbouring spectra.
//
// Each neighbour r predicts a gap of x through
//   x ~ alpha + gamma t + beta (r - line_r)        (gap_models.h),
// fitted to the four samples on each side of the gap: the straight line
// follows a different background, beta a different band intensity.  A
// neighbour abstains where it may carry a spike itself: a residual
// x - fitted below -5 s_r anywhere in the window, a fit of the surroundings
// clearly worse than the best neighbour's (sum of squares more than 16 s_r^2
// above it), or (in the second round) a sample flagged in the first round
// within the window.  The prediction is the mean over the neighbours that do
// not abstain.  With the combined excess E_j = x_j - prediction, scaled down
// by the uncertainty the ratio beta leaves,
//   E'_j = E_j * s / sqrt(s^2 + u_j^2),   u_j = mean of s_r |r_j - line_r| /
//                                               sqrt(sum of squares + lambda),
// and rho the misfit of the combined fit, of which only the part beyond the
// noise counts as structure, rho_s = sqrt(max(0, rho^2 - 4 s^2)), the gap is
// a spike when
//   max E' > 5 s,     min E' > min_ratio * rho_s + 2.5 s,
//   max E' > max_ratio * rho_s + 2 s,
// with s the robust scale of the combined residual for that gap width,
// raised where the noise grows with the signal (as the spectrum's own noise
// does) and where fewer neighbours than all take part.  A band shared with
// the neighbours is predicted by them, so only spikes stand out; the ratios keep
// band-shaped differences between the spectra (constants.h).  Where every
// neighbour abstains, the second round judges the gap as the spectrum alone
// would.  Acceptance and passes are those of one spectrum alone; a spike is
// replaced by the prediction from the neighbours.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "despike/detect.h"
#include "despike/gap_models.h"
#include "despike/robust_scale.h"

namespace wsj::despike {
namespace {

constexpr double kThreePointToSigma = 0.816496580927726;  // 1 / sqrt(1.5)
constexpr LocalSpread kSceneSpread{kScaleWindows.scene_half_window, 1.0};
// The scales against each neighbour set only priors and abstention
// thresholds: they follow the noise along the spectrum in coarser blocks.
constexpr LocalSpread kPairSpread{kScaleWindows.scene_half_window, 1.0, 2 * kScaleBlock};

// Ridge weight of the ratio beta for noise scale s: (s / prior spread)^2.
double ridge_weight(double s) {
  const double ratio = s / kScene.ratio_prior_sd;
  return ratio * ratio;
}

// The neighbours' fits of one gap, combined.
struct CombinedFit {
  int used;                       // neighbours that took part (0: no decision)
  double prediction[kMaxWidth];
  double uncertainty[kMaxWidth];  // u_j
  double rho;
};

// Whether neighbour j has a flagged sample or a non-finite value in the
// window of gap [a, a + w).
bool window_unusable(const Neighbours &nb, const SpectrumWork &work, int j, std::int64_t a, int w) {
  const std::int64_t first = a - kOutside;
  const std::int64_t last = a + w + kOutside;
  if (!all_finite(work.non_finite(1 + j), first, last)) return true;
  const std::uint8_t *flags = nb.flagged[j];
  return flags != nullptr &&
         std::any_of(flags + first, flags + last, [](std::uint8_t b) { return b != 0; });
}

// E_j shrunk by the ratio's uncertainty: E s / sqrt(s^2 + u^2).
double shrunk_excess(double excess, double s, double u) {
  const double spread = std::sqrt(s * s + u * u);
  return spread > 0.0 ? excess * (s / spread) : excess;
}

// Whether the fit shows a deficit of x against neighbour j beyond the
// abstention threshold: the neighbour carries a spike there.  In the gap
// the deficit is shrunk by the uncertainty of the intensity ratio, as the
// excess is: a band narrower than the gap (one the surroundings cannot
// scale) is predicted from the neighbour at the prior ratio, and where the
// band's intensity falls off towards x (at a map's edge, say) every
// neighbour shows a deficit the size of that fall, which is no spike.
bool shows_deficit(const double y[], const NeighbourFit &fit, std::int64_t a, int w, double s) {
  const double limit = -kScene.abstain * s;
  for (int o = 0; o < kSurrounding; ++o) {
    if (fit.residual[o] < limit) return true;
  }
  for (int j = 0; j < w; ++j) {
    if (shrunk_excess(y[a + j] - fit.prediction[j], s, s * fit.uncertainty[j]) < limit) return true;
  }
  return false;
}

// The noise scale of x against reference j at gap a: its pair scale for a
// nearest neighbour, the largest of those for a farther one.
double reference_scale(const Neighbours &nb, const SpectrumWork &work, int j, std::int64_t a) {
  if (j < nb.count) return work.pair_scale(j)[a];
  double s = 0.0;
  for (int i = 0; i < nb.count; ++i) s = std::max(s, work.pair_scale(i)[a]);
  return s;
}

// Fits gap [a, a + w) of y with references [first, last) of nb and marks in
// agrees those that do not abstain; returns how many.
int fit_references(const double y[], const Neighbours &nb, const SpectrumWork &work, std::int64_t a, int w,
                   int first, int last, NeighbourFit fits[], bool agrees[]) {
  double misfit[kMaxReferences];  // sum of squared outside residuals
  bool usable[kMaxReferences];
  double best_misfit = std::numeric_limits<double>::infinity();
  for (int j = first; j < last; ++j) {
    usable[j] = all_finite(work.non_finite(1 + j), a - kOutside, a + w + kOutside);
    agrees[j] = false;
    if (!usable[j]) continue;
    fits[j] = fit_neighbour(y, nb.spectrum[j], a, w, ridge_weight(reference_scale(nb, work, j, a)));
    misfit[j] = 0.0;
    for (int o = 0; o < kSurrounding; ++o) misfit[j] += fits[j].residual[o] * fits[j].residual[o];
    best_misfit = std::min(best_misfit, misfit[j]);
  }
  int agreeing = 0;
  for (int j = first; j < last; ++j) {
    if (!usable[j]) continue;
    const double s = reference_scale(nb, work, j, a);
    // A spike of the neighbour inside the surroundings spoils its fit: keep
    // only fits about as good as the best one.
    const bool fits_well = misfit[j] <= best_misfit + kScene.misfit_excess * s * s;
    agrees[j] = fits_well && !window_unusable(nb, work, j, a, w) && !shows_deficit(y, fits[j], a, w, s);
    if (agrees[j]) ++agreeing;
  }
  return agreeing;
}

// Fits gap [a, a + w) of y with every nearest neighbour and combines the
// ones that do not abstain; where all of them abstain, the farther ones
// (used = 0 when those abstain too).
CombinedFit combine(const double y[], const Neighbours &nb, const SpectrumWork &work,
                    std::int64_t a, int w) {
  NeighbourFit fits[kMaxReferences];
  bool take[kMaxReferences] = {};
  int first = 0;
  int last = nb.count;
  if (fit_references(y, nb, work, a, w, first, last, fits, take) == 0 && nb.farther > 0) {
    first = nb.count;
    last = nb.count + nb.farther;
    fit_references(y, nb, work, a, w, first, last, fits, take);
  }

  CombinedFit combined{};
  double residual[kSurrounding] = {};
  for (int j = first; j < last; ++j) {
    if (!take[j]) continue;
    const double s = reference_scale(nb, work, j, a);
    ++combined.used;
    for (int g = 0; g < w; ++g) {
      combined.prediction[g] += fits[j].prediction[g];
      combined.uncertainty[g] += s * fits[j].uncertainty[g];
    }
    for (int o = 0; o < kSurrounding; ++o) residual[o] += fits[j].residual[o];
  }
  if (combined.used == 0) return combined;
  const double count = combined.used;
  for (int g = 0; g < w; ++g) {
    combined.prediction[g] = combined.prediction[g] / count;
    combined.uncertainty[g] = combined.uncertainty[g] / count;
  }
  // Misfit of the combined fit: 8 samples, 3 parameters per neighbour fit.
  double squares = 0.0;
  for (int o = 0; o < kSurrounding; ++o) {
    const double r = residual[o] / count;
    squares += r * r;
  }
  combined.rho = std::sqrt(squares / (kSurrounding - 3));
  return combined;
}

// The combined residual's noise scale is measured against the mean of all
// `count` nearest neighbours: x's own noise plus a count-th of a
// neighbour's, about sigma^2 (1 + 1 / count) for neighbours as noisy as x.
// Where some abstain (a spike of their own there, or one flagged in the
// first round) the mean of the `used` others is noisier, by this factor on
// the scale.
double fewer_neighbours(int used, int count) {
  if (used >= count) return 1.0;
  return std::sqrt((1.0 + 1.0 / used) / (1.0 + 1.0 / count));
}

// Judges gap [a, a + w) of y against the neighbours; `fallback`: judge it
// alone (with `alone`) where every neighbour abstains.
void judge_gap(const double y[], const Neighbours &nb, const SpectrumWork &work, std::int64_t a,
               int w, bool fallback, const ShapeLimits &limits, CandidateList &list) {
  double alone = 0.0;
  for (int j = 0; j < w; ++j) alone = std::max(alone, work.alone_sigma()[a + j]);
  if (quiet_run(y, a, w, alone)) return;
  const CombinedFit fit = combine(y, nb, work, a, w);
  if (fit.used == 0) {
    if (fallback) judge_alone(y, work.size(), a, w, work, list);
    return;
  }
  const double s = work.sigma(w)[a] * fewer_neighbours(fit.used, nb.count);
  double excess[kMaxWidth] = {};
  for (int j = 0; j < w; ++j) {
    excess[j] = shrunk_excess(y[a + j] - fit.prediction[j], s, fit.uncertainty[j]);
  }
  const double largest = *std::max_element(excess, excess + w);
  const double smallest = *std::min_element(excess, excess + w);
  const double structure = std::sqrt(std::max(0.0, fit.rho * fit.rho - kScene.noise_misfit * s * s));
  const bool spike = largest > kScene.peak * s &&
                     smallest > limits.min_ratio[w - 1] * structure + kScene.each * s &&
                     largest > limits.max_ratio[w - 1] * structure + kScene.margin * s;
  if (!spike) return;
  Candidate c{0.0, a, w, {}};
  for (int j = 0; j < w; ++j) {
    c.score += excess[j] - kScene.each * s;
    c.prediction[j] = fit.prediction[j];
  }
  list.push(c);
}

// Collects the spikes of one pass.  `changed` (null in the first pass):
// prefix counts of the samples the previous pass claimed; only gaps whose
// window reaches one of them can be judged differently now.
void collect(const double y[], std::int64_t n, const Neighbours &nb, bool fallback,
             const ShapeLimits &limits, const std::int64_t changed[], SpectrumWork &work) {
  CandidateList &list = work.candidates();
  list.clear();
  const std::int64_t *bad = work.non_finite(0);
  for (int w = 1; w <= kMaxWidth; ++w) {
    for (std::int64_t a = kOutside; a + w + kOutside <= n; ++a) {
      if (!all_finite(bad, a - kOutside, a + w + kOutside)) continue;
      if (changed != nullptr && !reaches_change(changed, n, a, w)) continue;
      judge_gap(y, nb, work, a, w, fallback, limits, list);
    }
  }
}

// ---- Noise scales ------------------------------------------------------------

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// Residual of x against neighbour j at every one-sample gap, with the ridge
// weight from the noise scale `noise` (per sample); each prediction is also
// added to sum[i] and counted in used[i].
void pair_residual(const double x[], std::int64_t n, const double r[], const std::int64_t bad_x[],
                   const std::int64_t bad_r[], const double noise[], double e[], double sum[],
                   std::int64_t used[]) {
  for (std::int64_t i = 0; i < n; ++i) {
    const bool inside = i >= kOutside && i + 1 + kOutside <= n;
    if (!inside || !all_finite(bad_x, i - kOutside, i + 1 + kOutside) ||
        !all_finite(bad_r, i - kOutside, i + 1 + kOutside)) {
      e[i] = kMissing;
      continue;
    }
    const double prediction = neighbour_prediction(x, r, i, 1, 0, ridge_weight(noise[i]));
    e[i] = x[i] - prediction;
    sum[i] += prediction;
    ++used[i];
  }
}

// Residual of x at the middle sample (the first, for width 2) of every gap
// of width w against the mean prediction of the neighbours.
void combined_residual(const double x[], std::int64_t n, const Neighbours &nb, int w,
                       const SpectrumWork &work, double e[]) {
  const int middle = (w - 1) / 2;
  for (std::int64_t a = 0; a < n; ++a) e[a] = kMissing;
  // Wider gaps at every other start only: their scale follows the noise's
  // correlation, which half the residuals tell as well.
  const std::int64_t step = w == 1 ? 1 : 2;
  for (std::int64_t a = kOutside; a + w + kOutside <= n; a += step) {
    if (!all_finite(work.non_finite(0), a - kOutside, a + w + kOutside)) continue;
    double sum = 0.0;
    int used = 0;
    for (int j = 0; j < nb.count; ++j) {
      if (!all_finite(work.non_finite(1 + j), a - kOutside, a + w + kOutside)) continue;
      const double lambda = ridge_weight(work.pair_scale(j)[a]);
      sum += neighbour_prediction(x, nb.spectrum[j], a, w, middle, lambda);
      ++used;
    }
    if (used > 0) e[a] = x[a + middle] - sum / used;
  }
}

// level[i] = mean of the finite neighbour samples at i minus the lowest such
// mean (NaN where none is finite).
void neighbour_level(std::int64_t n, const Neighbours &nb, double level[]) {
  double lowest = std::numeric_limits<double>::infinity();
  for (std::int64_t i = 0; i < n; ++i) {
    double sum = 0.0;
    int used = 0;
    for (int j = 0; j < nb.count; ++j) {
      if (std::isfinite(nb.spectrum[j][i])) {
        sum += nb.spectrum[j][i];
        ++used;
      }
    }
    level[i] = used > 0 ? sum / used : kMissing;
    if (used > 0) lowest = std::min(lowest, level[i]);
  }
  for (std::int64_t i = 0; i < n; ++i) level[i] = level[i] - lowest;
}

// Scales of x against each neighbour, then of the combined residual for
// each gap width (noise correlated between neighbouring samples, as in
// spectra interpolated onto a finer grid, makes the wider gaps noisier),
// raised where x's own noise grows with the signal (work.alone_growth, in
// proportion).
void scene_noise(const double x[], std::int64_t n, const Neighbours &nb, double floor,
                 SpectrumWork &work) {
  // Noise of x alone (three-point excess), doubled in variance for the pair:
  // it sets the ridge weight of the pair residuals.  sigma(1) holds it until
  // the combined scale of width 1 replaces it below.
  double *e = work.residual();
  double *sigma = work.sigma(1);
  e[0] = kMissing;
  e[n - 1] = kMissing;
  for (std::int64_t i = 1; i + 1 < n; ++i) e[i] = x[i] - (x[i - 1] + x[i + 1]) / 2.0;
  robust_scale(e, n, floor, kSceneSpread, work.scratch(), sigma);
  for (std::int64_t i = 0; i < n; ++i) sigma[i] = sigma[i] * kThreePointToSigma * std::sqrt(2.0);

  // The pair residuals' predictions, summed, give the combined residual of
  // one-sample gaps too (with the pair residuals' ridge weight).
  double *sum = work.alone_scratch();
  std::int64_t *used = work.changed();
  for (std::int64_t i = 0; i < n; ++i) {
    sum[i] = 0.0;
    used[i] = 0;
  }
  const NoiseRecord record = work.noise_record();
  for (int j = 0; j < nb.count; ++j) {
    pair_residual(x, n, nb.spectrum[j], work.non_finite(0), work.non_finite(1 + j), sigma, e, sum, used);
    robust_scale(e, n, floor, kPairSpread, work.scratch(), work.pair_scale(j));
    keep_blocks(work.pair_scale(j), n, 2, record.pair(j));
  }
  // The signal level from the neighbours, which carry no spike where x does.
  double *level = work.scratch() + n;
  neighbour_level(n, nb, level);
  for (int w = 1; w <= kMaxWidth; ++w) {
    if (w == 1) {
      for (std::int64_t i = 0; i < n; ++i) e[i] = used[i] > 0 ? x[i] - sum[i] / static_cast<double>(used[i]) : kMissing;
    } else {
      combined_residual(x, n, nb, w, work, e);
    }
    robust_scale(e, n, floor, kSceneSpread, work.scratch(), work.sigma(w));
    keep_blocks(work.sigma(w), n, 1, record.gap(w));
    const NoiseGrowth growth = proportional_growth(work.alone_growth, e, n, work.scratch());
    record.scalars()[4 + w] = growth.global_variance;
    raise_for_growth(growth, level, n, work.sigma(w));
  }
}

// scene_noise from the noise an earlier round measured, already in
// work.noise_record(): the scales spread from their blocks and raised for
// the growth as the work's lone noise now has it.
void scene_noise_as_measured(std::int64_t n, const Neighbours &nb, SpectrumWork &work) {
  const NoiseRecord record = work.noise_record();
  for (int j = 0; j < nb.count; ++j) spread_blocks(record.pair(j), n, 2, work.pair_scale(j));
  double *level = work.scratch() + n;
  neighbour_level(n, nb, level);
  for (int w = 1; w <= kMaxWidth; ++w) {
    spread_blocks(record.gap(w), n, 1, work.sigma(w));
    raise_for_growth(proportional_growth(work.alone_growth, record.scalars()[4 + w]), level, n, work.sigma(w));
  }
}

}  // namespace

void despike_against(const double x[], std::int64_t n, const Neighbours &neighbours, SpectrumWork &work,
                     double out[], std::uint8_t mask[], const double *measured) {
  start_judgement(x, n, work, mask);
  const double *raw = work.raw();
  double *y = work.y();
  for (int j = 0; j < neighbours.count + neighbours.farther; ++j) {
    count_non_finite(neighbours.spectrum[j], n, work.non_finite(1 + j));
  }
  if (measured != nullptr) {
    alone_noise_as_measured(raw, n, measured, work);
    scene_noise_as_measured(n, neighbours, work);
    // Tables of the estimated widths are shared: keeping one cannot fail.
    if (work.estimating()) work.keep_band(work.noise_record().scalars()[NoiseRecord::kScalars - 1]);
  } else {
    const double floor = scale_floor(raw, n);
    alone_noise(raw, n, floor, work);
    scene_noise(raw, n, neighbours, floor, work);
    estimate_band(n, work);
  }
  const ShapeLimits &limits = limits_for(kNeighbourLimits, work.band());

  // In a later round (flags of the neighbours known) a gap that no neighbour
  // can judge is judged alone.
  const bool fallback = neighbours.flagged[0] != nullptr;
  for (int pass = 0; pass < kPasses; ++pass) {
    collect(y, n, neighbours, fallback, limits, pass == 0 ? nullptr : work.changed(), work);
    if (work.candidates().size() == 0) break;
    if (accept_candidates(work.candidates(), n, kOutside, mask, work.claimed(), y) == 0) break;
    count_set(work.claimed(), n, work.changed());
  }
  std::memcpy(out, y, sizeof(double) * static_cast<std::size_t>(n));
}

}  // namespace wsj::despike
