// Spikes of one spectrum judged from the spectrum alone.
//
// Every run of 1..3 samples is weighed as a spike against a band.  Cheap
// screens come first, so that most runs need no band fit: no sample of the
// run rises 1 s_x above both straight side continuations (below), or the
// run does not rise 3 s above the cubic through four samples each side
// where that cubic fits within 2 s.  A run is not judged at all when it
// holds the whole of a narrower candidate of the same pass (that one
// decides, and is widened below); one that only shares samples with it is
// (the spike beside the first sample of a narrow band's flank, say).  Its
// window is the run and up to kSide samples each side.
// Spike model: a straight line fitted to the surroundings alone, the run
// free, or a line plus one band (two where one leaves more than noise) where
// the surroundings need it.  Band model: a straight line and one band of at
// least the narrowest width through the whole window (or the surroundings'
// bands and one more).  With noise standard deviation s, the run is a spike
// when
//   its largest excess over the spike model's prediction exceeds 5 s and
//   every sample of it exceeds 1 s,
//   its apex rises more than 1 s_x above the straight lines continued from
//   the two nearest samples on either side (s_x: the noise of that
//   continuation), which keeps kinked band tops (spectra interpolated
//   linearly onto a finer grid), and
//   the likelihood ratio T = (rss_band - rss_spike) / s^2 exceeds a
//   threshold by run width, raised by the square of the band-shape
//   allowance (1 % of the tallest fitted band, in s) and by the misfit of the
//   surroundings beyond noise.
// Of two candidates one inside the other the wider is kept only when each
// of its further samples stands 6 s above its spike model; then every
// candidate is widened to a run of at most three samples whose added
// samples stand 6 s above that run's spike model (the side samples of a
// spike whose middle alone was judged; two on one side only where no band
// explains them with the candidate's samples left out).  A candidate whose
// surroundings hold more than noise is judged again with the other
// candidates in its window replaced, and dropped when it fails then and
// one of them does not (or fails by less).  Spikes are accepted greedily
// (narrow runs first, runs with spoilt surroundings last, by score
// sum_j (E_j - 2 s) within each) and
// replaced by the spike model's prediction; the spectrum is judged again
// where that changed it (at most kPasses times).  Finally every run of
// replaced samples is refitted from the unflagged samples around it.
// The noise s is the robust scale of the three-point excess
// x_i - (x_{i-1} + x_{i+1}) / 2 divided by sqrt(1.5) (of the samples above
// the lowest value too, for a spectrum clipped there), raised where the
// noise grows with the signal.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "despike/band_fit.h"
#include "despike/detect.h"
#include "despike/gap_models.h"
#include "despike/robust_scale.h"

namespace wsj::despike {
namespace {

// 1 / sqrt(1.5): the three-point excess has 1.5 times the noise variance.
constexpr double kThreePointToSigma = 0.816496580927726;
constexpr LocalSpread kAloneSpread{kScaleWindows.alone_half_window, kScaleWindows.alone_weight};

// A spectrum clipped at its lowest value (a detector offset subtracted and
// negative values set to 0) holds that value at many samples, and its
// three-point excesses e around them are mostly 0 whatever the noise above.
// When more than kClippedShare of the samples sit at the lowest value, the
// excesses of the samples none of whose three is clipped are written to
// unclipped (NaN elsewhere) and true returned, if at least kFewestUnclipped
// of them remain.
bool unclipped_residuals(const double x[], const double e[], std::int64_t n, double unclipped[]) {
  double lowest = std::numeric_limits<double>::infinity();
  for (std::int64_t i = 0; i < n; ++i) {
    if (std::isfinite(x[i])) lowest = std::min(lowest, x[i]);
  }
  std::int64_t at_lowest = 0;
  for (std::int64_t i = 0; i < n; ++i) at_lowest += x[i] == lowest ? 1 : 0;
  if (!(static_cast<double>(at_lowest) > kClippedShare * static_cast<double>(n))) return false;
  std::int64_t kept = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const bool clipped = x[i] == lowest || (i > 0 && x[i - 1] == lowest) || (i + 1 < n && x[i + 1] == lowest);
    unclipped[i] = clipped ? std::numeric_limits<double>::quiet_NaN() : e[i];
    kept += std::isfinite(unclipped[i]) ? 1 : 0;
  }
  return kept >= kFewestUnclipped;
}

}  // namespace

// Noise standard deviation along x from the three-point excess.
void alone_noise(const double x[], std::int64_t n, double floor, SpectrumWork &work) {
  double *e = work.residual();
  e[0] = std::numeric_limits<double>::quiet_NaN();
  e[n - 1] = e[0];
  for (std::int64_t i = 1; i + 1 < n; ++i) e[i] = x[i] - (x[i - 1] + x[i + 1]) / 2.0;
  double *sigma = work.alone_sigma();
  robust_scale(e, n, floor, kAloneSpread, work.scratch(), sigma);
  double *unclipped = work.scratch() + n;
  if (unclipped_residuals(x, e, n, unclipped)) {
    // The residuals above the clipped samples, where they show more noise.
    double *above = work.alone_scratch();
    robust_scale(unclipped, n, floor, kAloneSpread, work.scratch(), above);
    for (std::int64_t i = 0; i < n; ++i) sigma[i] = std::max(sigma[i], above[i]);
  }
  for (std::int64_t i = 0; i < n; ++i) sigma[i] = sigma[i] * kThreePointToSigma;
  const NoiseRecord record = work.noise_record();
  keep_blocks(sigma, n, 1, record.alone());

  // Noise that grows with the signal, judged on the excess over the cubic
  // through the surroundings (in noise standard deviations), which unlike
  // the three-point excess hardly sees the curvature of bands.  Excesses
  // whose cubic reaches a local outlier of the three-point excess are left
  // out: a spike lifts the excess of every sample whose cubic it is in, and
  // on a spectrum with few bright samples those would set the growth.
  std::uint8_t *outlier = work.claimed();
  std::int64_t *outliers = work.changed();
  mark_local_outliers(e, n, outlier);
  count_set(outlier, n, outliers);
  const std::int64_t *bad = work.non_finite(0);
  for (std::int64_t i = 0; i < n; ++i) {
    const bool inside = i >= kOutside && i + 1 + kOutside <= n;
    e[i] = std::numeric_limits<double>::quiet_NaN();
    const std::int64_t reach = kOutside + 1;  // the three-point excess sees one more
    const std::int64_t first = std::max<std::int64_t>(0, i - reach);
    const std::int64_t last = std::min(n, i + reach + 1);
    if (inside && all_finite(bad, i - kOutside, i + 1 + kOutside) && outliers[last] == outliers[first]) {
      e[i] = x[i] - cubic_prediction(x, i);
    }
  }
  // What is left of the band's curvature in the excess changes little from
  // sample to sample, the noise does not.
  double *growth = work.alone_scratch();
  const double curvature_free = curvature_free_spread();
  growth[0] = std::numeric_limits<double>::quiet_NaN();
  growth[n - 1] = growth[0];
  for (std::int64_t i = 1; i + 1 < n; ++i) growth[i] = (e[i] - (e[i - 1] + e[i + 1]) / 2.0) / curvature_free;
  double *level = work.scratch() + n;
  smoothed_level(x, n, level);
  // The residuals are used up: they and the first half of scratch are the
  // growth estimate's 2 n values of work.
  work.alone_growth = noise_growth(level, growth, n, work.residual());
  keep_growth(work.alone_growth, record.scalars());
  raise_alone_noise(level, n, work);
}

void alone_noise_as_measured(const double x[], std::int64_t n, const double measured[], SpectrumWork &work) {
  const NoiseRecord record = work.noise_record();
  std::copy(measured, measured + NoiseRecord::size(n), record.alone());
  spread_blocks(record.alone(), n, 1, work.alone_sigma());
  work.alone_growth = kept_growth(record.scalars());
  double *level = work.scratch() + n;
  smoothed_level(x, n, level);
  raise_alone_noise(level, n, work);
}

void raise_alone_noise(const double level[], std::int64_t n, SpectrumWork &work) {
  if (work.pooled_gain > 0.0) {
    work.alone_growth.gain = work.pooled_gain;
    work.alone_growth.grows = true;
  }
  raise_for_growth(work.alone_growth, level, n, work.alone_sigma());
}

void keep_blocks(const double scale[], std::int64_t n, int per, double blocks[]) {
  const std::int64_t block = per * kScaleBlock;
  for (std::int64_t b = 0; b * block < n; ++b) blocks[b] = scale[b * block];
}

void spread_blocks(const double blocks[], std::int64_t n, int per, double scale[]) {
  const std::int64_t block = per * kScaleBlock;
  for (std::int64_t i = 0; i < n; ++i) scale[i] = blocks[i / block];
}

void keep_growth(const NoiseGrowth &growth, double scalars[]) {
  scalars[0] = growth.global_variance;
  scalars[1] = growth.low_variance;
  scalars[2] = growth.low_level;
  scalars[3] = growth.gain;
  scalars[4] = growth.grows ? 1.0 : 0.0;
}

NoiseGrowth kept_growth(const double scalars[]) {
  return {scalars[0], scalars[1], scalars[2], scalars[3], scalars[4] != 0.0};
}

namespace {

// The samples of run [a, a + w) and up to kSide samples each side of it,
// stopping at the ends of the spectrum and before a non-finite sample.
// False when fewer than kOutside samples remain on either side or the run
// holds a non-finite sample.
bool gather_window(const double y[], std::int64_t n, std::int64_t a, int w, Window &window,
                   std::int64_t &first) {
  int left = 0;
  while (left < kSide && a - left - 1 >= 0 && std::isfinite(y[a - left - 1])) ++left;
  int right = 0;
  while (right < kSide && a + w + right < n && std::isfinite(y[a + w + right])) ++right;
  if (left < kOutside || right < kOutside) return false;
  for (int j = 0; j < w; ++j) {
    if (!std::isfinite(y[a + j])) return false;
  }
  first = a - left;
  window.size = left + w + right;
  const double centre = static_cast<double>(a) + (w - 1) / 2.0;
  for (int i = 0; i < window.size; ++i) {
    window.position[i] = static_cast<double>(first + i) - centre;
    window.value[i] = y[first + i];
    window.used[i] = true;
  }
  return true;
}

// The apex of the run above both straight continuations, in noise units of
// the continuation: the excess over the larger of the two must exceed
// one_sided * s * sqrt(1 + d^2 + (d+1)^2) for the farther continuation d.
bool above_both_sides(const double y[], std::int64_t a, int w, int apex, double s) {
  const double left_step = y[a - 1] - y[a - 2];
  const double right_step = y[a + w] - y[a + w + 1];
  const double from_left = apex + 1;   // distance from a - 1
  const double from_right = w - apex;  // distance from a + w
  const double left = y[a - 1] + from_left * left_step;
  const double right = y[a + w] + from_right * right_step;
  const double reach = std::max(from_left, from_right);
  const double spread = std::sqrt(1.0 + reach * reach + (reach + 1.0) * (reach + 1.0));
  return y[a + apex] - std::max(left, right) > kSingle.one_sided * spread * s;
}

// The surroundings alone of the samples [run, run + w) of the window: a line,
// a line plus an admissible band where that lowers their misfit beyond noise
// (noise variance s2; banded tells), or two bands where one leaves more than
// noise.  The run's samples are left unused in window.
BandFit fit_used(const BandFitter &fitter, const Window &window, double s2, bool &banded);

BandFit fit_surroundings(const BandFitter &fitter, Window &window, int run, int w, bool standard,
                         double s2, bool &banded) {
  for (int j = 0; j < w; ++j) window.used[run + j] = false;
  window.pattern = standard ? standard_pattern(w, true) : -1;
  return fit_used(fitter, window, s2, banded);
}

// The same fit of the window's used samples (as its pattern says).
BandFit fit_used(const BandFitter &fitter, const Window &window, double s2, bool &banded) {
  int outside_count = 0;
  for (int i = 0; i < window.size; ++i) outside_count += window.used[i] ? 1 : 0;
  const double needed_drop = kSingle.band_significance * s2;
  const BandFit line = fitter.line(window);
  // No band can lower a misfit below zero: a line that misfits by no more
  // than a band must lower it by needs none.
  banded = false;
  if (!(line.rss > needed_drop)) return line;
  BandFit outside = fitter.single(window, nullptr, false);
  banded = line.rss - outside.rss > needed_drop;
  // A band the surroundings do not need may still lower their misfit a
  // little by a tail, its top anywhere in the free run and as high as it
  // likes: the prediction of the run would follow it.
  if (!banded) return line;
  {
    const double dof = outside_count - kBandParameters;
    if (outside.rss / s2 > dof + kSingle.pair_spread * std::sqrt(2.0 * dof)) {
      const BandFit pair = fitter.extend(window, outside, false);
      if (pair.rss < outside.rss - needed_drop) outside = pair;
    }
  }
  return outside;
}

// The band model against the spike model `outside` (a fit of the
// window's outside_count samples that leaves a run out; banded: it holds a
// band the samples need): the window's samples now used fitted by one band,
// or by outside's bands and one more.  ratio = (rss_band - rss_spike) / s^2;
// needed: what a spike of `explained` samples must reach, the
// significance raised by the band-shape allowance (1 % of the tallest band,
// at most the window's range) and by the misfit of the surroundings beyond
// noise (misfit > 0: they hold more than noise).
struct BandWeight {
  double ratio;
  double needed;
  double misfit;
};

BandWeight weigh_band(const BandFitter &fitter, const Window &window, const BandFit &outside, bool banded,
                      int outside_count, int explained, double s) {
  const double s2 = s * s;
  BandFit whole = fitter.single(window, &outside, true);
  if (banded) {
    const BandFit more = fitter.extend(window, outside, true);
    if (more.rss < whole.rss) whole = more;
  }
  BandWeight weight{};
  weight.ratio = (whole.rss - outside.rss) / s2;
  const double dof = outside_count - 2 - 4 * std::max(1, outside.count);
  weight.misfit = outside.rss / s2 - dof - kSingle.misfit_spread * std::sqrt(2.0 * std::max(1.0, dof));
  // The band height that the shape allowance scales with: the fitted band's,
  // but no more than the window's range (a band fitted beside the window,
  // its tail in it, can be far taller than anything the samples show).
  double low = window.value[0];
  double high = window.value[0];
  for (int i = 1; i < window.size; ++i) {
    low = std::min(low, window.value[i]);
    high = std::max(high, window.value[i]);
  }
  const double tallest =
      std::min(whole.tallest(window.position[0], window.position[window.size - 1]), high - low);
  const double shape = kSingle.shape_error * tallest / s;
  const double allowance = shape * shape + kSingle.misfit_weight * std::max(0.0, weight.misfit);
  weight.needed = kSingle.significance[explained - 1] + allowance;
  return weight;
}

}  // namespace

bool quiet_run(const double y[], std::int64_t a, int w, double s) {
  const CubicFit cubic = fit_cubic(y, a, w);
  double cubic_excess = -std::numeric_limits<double>::infinity();
  for (int j = 0; j < w; ++j) cubic_excess = std::max(cubic_excess, y[a + j] - cubic.prediction[j]);
  const bool cubic_fits = cubic.rho <= kSingle.screen_misfit * s;
  return cubic_fits && !(cubic_excess > kSingle.screen * s);
}

namespace {

// The lone test of run [a, a + w) of y: true with the candidate in c when it
// is a spike.  margin (may be null): how far the likelihood ratio passed
// the ratio needed (negative: fell short; -infinity when a test before it
// failed).
bool lone_spike(const double y[], std::int64_t n, std::int64_t a, int w, const SpectrumWork &work,
                Candidate &c, double *margin = nullptr) {
  if (margin != nullptr) *margin = -std::numeric_limits<double>::infinity();
  const double *sigma = work.alone_sigma();
  double s = 0.0;
  for (int j = 0; j < w; ++j) s = std::max(s, sigma[a + j]);

  // Cheap screens before any band fit.  The run's apex must rise above both
  // side continuations (tested again below for the apex over the band fit),
  // so a run where no sample does is no spike.  Where the cubic through the
  // surroundings fits them within noise, the run must rise above it.
  bool rises = false;
  for (int j = 0; j < w && !rises; ++j) rises = above_both_sides(y, a, w, j, s);
  if (!rises) return false;
  if (quiet_run(y, a, w, s)) return false;

  Window window;
  std::int64_t first = 0;
  if (!gather_window(y, n, a, w, window, first)) return false;
  const int run = static_cast<int>(a - first);
  const bool standard = window.size == 2 * kSide + w;
  const BandFitter &fitter = work.band_fitter();
  const double s2 = s * s;
  const int outside_count = window.size - w;
  bool banded = false;
  const BandFit outside = fit_surroundings(fitter, window, run, w, standard, s2, banded);
  double excess[kMaxWidth];
  double largest = -std::numeric_limits<double>::infinity();
  double smallest = std::numeric_limits<double>::infinity();
  double excess_squares = 0.0;
  for (int j = 0; j < w; ++j) {
    excess[j] = y[a + j] - outside.at(window.position[run + j]);
    largest = std::max(largest, excess[j]);
    smallest = std::min(smallest, excess[j]);
    excess_squares += excess[j] * excess[j];
  }
  int apex = 0;
  for (int j = 1; j < w; ++j) {
    if (excess[j] > excess[apex]) apex = j;
  }
  if (!above_both_sides(y, a, w, apex, s)) return false;
  const int k = w - 1;
  if (!(largest > kSingle.peak * s) || !(smallest > kSingle.each * s)) return false;
  // The likelihood ratio cannot exceed the excess over this fit.
  if (!(excess_squares > kSingle.significance[k] * s2)) return false;

  // The whole window: can one band, or the surroundings' bands and one more,
  // explain the run as well?
  for (int j = 0; j < w; ++j) window.used[run + j] = true;
  window.pattern = standard ? standard_pattern(w, false) : -1;
  const BandWeight weight = weigh_band(fitter, window, outside, banded, outside_count, w, s);
  const double ratio = weight.ratio;
  const double needed = weight.needed;
  const double misfit = weight.misfit;
  if (margin != nullptr) *margin = ratio - needed;
  if (!(ratio > needed)) return false;
  // Narrow runs first: a run that also takes in the top of a band beside a
  // spike stands out more in sum than the spike alone.  Runs whose
  // surroundings hold more than noise (another spike, perhaps) come last:
  // removing the others first can change their verdict.
  c = Candidate{0.0, a, w, {}};
  c.rank = misfit > 0.0 ? 1 + kMaxWidth : w;
  for (int j = 0; j < w; ++j) {
    c.score += excess[j] - kSingle.score_offset * s;
    c.prediction[j] = std::min(y[a + j], y[a + j] - excess[j]);
  }
  c.beside[0] = y[a - 1] - outside.at(window.position[run - 1]);
  c.beside[1] = y[a + w] - outside.at(window.position[run + w]);
  return true;
}

}  // namespace

void judge_alone(const double y[], std::int64_t n, std::int64_t a, int w, const SpectrumWork &work,
                 CandidateList &list) {
  Candidate c{};
  if (lone_spike(y, n, a, w, work, c)) list.push(c);
}

namespace {

// Collects the spikes of one pass.  `changed` (null in the first pass):
// prefix counts of the samples the previous pass claimed; only runs whose
// window reaches one of them can be judged differently now.
// Runs that hold a narrower candidate are not judged: the narrower one
// decides, and widen() adds the side samples that belong to it.
void collect(const double y[], std::int64_t n, const std::int64_t changed[], SpectrumWork &work) {
  CandidateList &list = work.candidates();
  list.clear();
  const std::int64_t *bad = work.non_finite(0);
  std::uint8_t *narrowest = work.claimed();  // width of the narrowest candidate starting at a sample
  std::memset(narrowest, 0, static_cast<std::size_t>(n));
  for (int w = 1; w <= kMaxWidth; ++w) {
    for (std::int64_t a = kOutside; a + w + kOutside <= n; ++a) {
      if (!all_finite(bad, a - kOutside, a + w + kOutside)) continue;
      if (changed != nullptr && !reaches_change(changed, n, a, w)) continue;
      bool holds_narrower = false;
      for (int j = 0; j < w && !holds_narrower; ++j) {
        holds_narrower = narrowest[a + j] != 0 && narrowest[a + j] <= w - j;
      }
      if (holds_narrower) continue;
      judge_alone(y, n, a, w, work, list);
    }
    for (const Candidate &c : list) {
      if (c.width == w && narrowest[c.start] == 0) narrowest[c.start] = static_cast<std::uint8_t>(w);
    }
  }
}

// ---- Final refit of the replaced runs --------------------------------------

// Each run of flagged samples (at most kMaxRefit long) gets the line-plus-band
// fit of the unflagged samples around it (up to kSide each side, at least
// two each side), capped at the measured values (a spike only adds); other
// runs keep their accepted prediction.
void refit_runs(const double x[], std::int64_t n, const std::uint8_t mask[],
                const BandFitter &fitter, double y[]) {
  for (std::int64_t first = 0; first < n; ++first) {
    if (mask[first] == 0) continue;
    std::int64_t last = first;
    while (last + 1 < n && mask[last + 1] != 0) ++last;
    const std::int64_t length = last - first + 1;
    std::int64_t lo = first;
    while (lo > 0 && first - lo < kSide && std::isfinite(x[lo - 1])) --lo;
    std::int64_t hi = last;
    while (hi + 1 < n && hi - last < kSide && std::isfinite(x[hi + 1])) ++hi;
    int left = 0;
    int right = 0;
    for (std::int64_t i = lo; i < first; ++i) left += mask[i] == 0 ? 1 : 0;
    for (std::int64_t i = last + 1; i <= hi; ++i) right += mask[i] == 0 ? 1 : 0;
    if (length <= kMaxRefit && left >= 2 && right >= 2 && left + right >= kOutside) {
      Window window;
      window.size = static_cast<int>(hi - lo + 1);
      const double centre = static_cast<double>(first + last) / 2.0;
      for (int i = 0; i < window.size; ++i) {
        window.position[i] = static_cast<double>(lo + i) - centre;
        window.value[i] = x[lo + i];
        window.used[i] = mask[lo + i] == 0;
      }
      const BandFit fit = fitter.single(window, nullptr, true);
      for (std::int64_t i = first; i <= last; ++i) {
        y[i] = std::min(x[i], fit.at(static_cast<double>(i) - centre));
      }
    }
    first = last;
  }
}

}  // namespace

void estimate_band(std::int64_t n, SpectrumWork &work) {
  if (!work.estimating()) return;
  // Tables of the estimated widths are shared: keeping one cannot fail.
  work.keep_band(band_to_keep(narrowest_clear_band(work.raw(), n, work.alone_sigma(), work.estimate_fitter())));
  work.noise_record().scalars()[NoiseRecord::kScalars - 1] = work.band();
}

double scale_floor(const double x[], std::int64_t n) {
  double largest = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    if (std::isfinite(x[i])) largest = std::max(largest, std::fabs(x[i]));
  }
  return kScaleFloorUlps * largest * std::numeric_limits<double>::epsilon();
}

void start_judgement(const double x[], std::int64_t n, SpectrumWork &work, std::uint8_t mask[]) {
  std::memcpy(work.raw(), x, sizeof(double) * static_cast<std::size_t>(n));
  std::memcpy(work.y(), x, sizeof(double) * static_cast<std::size_t>(n));
  std::memset(mask, 0, static_cast<std::size_t>(n));
  count_non_finite(work.raw(), n, work.non_finite(0));
}

namespace {

// Noise standard deviation of a run: the largest of its samples'.
double run_sigma(const SpectrumWork &work, std::int64_t a, int w) {
  const double *sigma = work.alone_sigma();
  double s = 0.0;
  for (int j = 0; j < w; ++j) s = std::max(s, sigma[a + j]);
  return s;
}

// Whether sample i of candidate c stands out as a spike side: its excess
// over c's prediction beyond kSingle.side * s and beyond kSingle.side_share
// of c's largest excess.  Beside a spike the surroundings model misses the
// shoulder of a band by a few s, and the top of a band narrower than the
// window's model can follow by a share of the spike's height; the side
// samples of a spike (a fifth of its height or more) lie far above it.
bool stands_out(const double y[], const Candidate &c, std::int64_t i, double s) {
  double largest = 0.0;
  for (int j = 0; j < c.width; ++j) largest = std::max(largest, y[c.start + j] - c.prediction[j]);
  const double excess = y[i] - c.prediction[i - c.start];
  return excess > kSingle.side * s && excess > kSingle.side_share * largest;
}

// Beyond a spike's side the surroundings follow their model; beyond a
// narrow band's flank beside a spike they still lie above it: whether the
// samples just outside the wide run lie less than kSingle.beyond_side * s
// above its model on each side where it reaches past the narrow one.
bool beyond_sides_follow(const Candidate &wide, const Candidate &narrow, double s) {
  const bool left = wide.start < narrow.start;
  const bool right = wide.start + wide.width > narrow.start + narrow.width;
  return (!left || wide.beside[0] < kSingle.beyond_side * s) &&
         (!right || wide.beside[1] < kSingle.beyond_side * s);
}

bool nested(const Candidate &narrow, const Candidate &wide) {
  return narrow.width < wide.width && narrow.start >= wide.start &&
         narrow.start + narrow.width <= wide.start + wide.width;
}

// Of two candidates one inside the other, keeps the wide one only when each
// of its further samples stands out, else the narrow one.
void resolve_nested(const double y[], SpectrumWork &work) {
  CandidateList &list = work.candidates();
  std::sort(list.begin(), list.end(), [](const Candidate &p, const Candidate &q) {
    return p.start != q.start ? p.start < q.start : p.width < q.width;
  });
  for (Candidate *p = list.begin(); p != list.end(); ++p) {
    for (Candidate *q = p + 1; q != list.end() && q->start < p->start + kMaxWidth; ++q) {
      Candidate *narrow = p->width < q->width ? p : q;
      Candidate *wide = narrow == p ? q : p;
      if (!nested(*narrow, *wide) || narrow->dropped || wide->dropped) continue;
      const double s = run_sigma(work, wide->start, wide->width);
      bool sides = true;
      for (std::int64_t i = wide->start; i < wide->start + wide->width; ++i) {
        const bool inner = i >= narrow->start && i < narrow->start + narrow->width;
        sides = sides && (inner || stands_out(y, *wide, i, s));
      }
      sides = sides && beyond_sides_follow(*wide, *narrow, s);
      (sides ? narrow : wide)->dropped = true;
    }
  }
  list.remove_dropped();
}

// The spike model of run [a, a + w) (the surroundings alone): its
// prediction of the run's samples, capped at their values, and how far the
// samples just before and after the run lie above it, into c; false when
// the window cannot be formed.
bool predict_run(const double y[], std::int64_t n, std::int64_t a, int w, const SpectrumWork &work,
                 Candidate &c) {
  Window window;
  std::int64_t first = 0;
  if (!gather_window(y, n, a, w, window, first)) return false;
  const double s = run_sigma(work, a, w);
  const bool standard = window.size == 2 * kSide + w;
  const int run = static_cast<int>(a - first);
  bool banded = false;
  const BandFit outside = fit_surroundings(work.band_fitter(), window, run, w, standard, s * s, banded);
  c.start = a;
  c.width = w;
  for (int j = 0; j < w; ++j) c.prediction[j] = std::min(y[a + j], outside.at(window.position[run + j]));
  c.beside[0] = y[a - 1] - outside.at(window.position[run - 1]);
  c.beside[1] = y[a + w] - outside.at(window.position[run + w]);
  return true;
}

// Whether the samples that widen candidate c to run [start, start + width)
// stand out over the run's spike model by more than a band would: the band
// model fits them with c's samples left out (a spike is there whatever the
// rest is).  Two samples beside a one-sample spike that stand out over the
// three-sample run's model may be the top of a narrow band, which the model
// of its flanks cannot predict, or the rest of a spike whose first sample
// stood out most.
bool rest_is_spike(const double y[], std::int64_t n, const Candidate &c, std::int64_t start, int width,
                   const SpectrumWork &work) {
  Window window;
  std::int64_t first = 0;
  if (!gather_window(y, n, start, width, window, first)) return false;
  const double s = run_sigma(work, start, width);
  const bool standard = window.size == 2 * kSide + width;
  const int run = static_cast<int>(start - first);
  bool banded = false;
  const BandFitter &fitter = work.band_fitter();
  const BandFit outside = fit_surroundings(fitter, window, run, width, standard, s * s, banded);
  for (int j = 0; j < width; ++j) {
    const std::int64_t i = start + j;
    window.used[run + j] = i < c.start || i >= c.start + c.width;
  }
  window.pattern = -1;
  const BandWeight weight = weigh_band(fitter, window, outside, banded, window.size - width, width - c.width, s);
  return weight.ratio > weight.needed;
}

// Widens a spike narrower than kMaxWidth to a run of at most kMaxWidth
// samples that holds it, when each added sample stands out over the wider
// run's spike model (the widest such run, then the one whose added samples
// stand out most): a spike whose side samples made it look like a band as a
// whole is still removed whole once one sample of it has shown it to be a
// spike.  That sample is its highest above the model, which need not be the
// middle one: on a band flank the model rises towards one side, so the
// first of three equal samples stands out most.  Both sides are freed at
// once as well, since either side left in the surroundings draws their
// model up towards itself.
void widen(const double y[], std::int64_t n, Candidate &c, const SpectrumWork &work) {
  Candidate best = c;
  double best_excess = 0.0;
  for (int left = 0; left <= kMaxWidth - c.width; ++left) {
    for (int right = 0; left + right <= kMaxWidth - c.width; ++right) {
      const std::int64_t start = c.start - left;
      const int width = c.width + left + right;
      if (width == c.width || width < best.width) continue;
      if (start < kOutside || start + width + kOutside > n) continue;
      Candidate wider = c;
      if (!predict_run(y, n, start, width, work, wider)) continue;
      const double s = run_sigma(work, start, width);
      bool sides = beyond_sides_follow(wider, c, s);
      double excess = 0.0;
      for (std::int64_t i = start; i < start + width; ++i) {
        if (i >= c.start && i < c.start + c.width) continue;
        sides = sides && stands_out(y, wider, i, s);
        excess += y[i] - wider.prediction[i - start];
      }
      if (!sides) continue;
      if ((left > 1 || right > 1) && !rest_is_spike(y, n, c, start, width, work)) continue;
      if (width > best.width || excess > best_excess) {
        best = wider;
        best_excess = excess;
      }
    }
  }
  c = best;
}

// Whether candidate q lies apart from p (no shared sample) but within p's
// window.
bool in_window_of(const Candidate &p, const Candidate &q) {
  const bool apart = q.start + q.width <= p.start || q.start >= p.start + p.width;
  return &p != &q && apart && q.start + q.width > p.start - kSide && q.start < p.start + p.width + kSide;
}

// Candidates whose surroundings hold more than noise (rank 1 +
// kMaxWidth) may owe that to another candidate in their window: the top of
// a band beside a spike stands out over a model that the spike has drawn
// away, and is then taken first when its excess is the larger.  Each such
// candidate is judged again with every other candidate in its window
// replaced by its prediction; one that is no spike then (doubtful) is
// dropped when a candidate in its window holds up, or is doubtful too but
// came nearer to passing (so that of a spike and a band top beside it,
// each judged with the other replaced, the spike is kept).
void judge_spoilt_again(const double y[], std::int64_t n, SpectrumWork &work) {
  CandidateList &list = work.candidates();
  double *replaced = work.scratch();
  bool copied = false;
  bool any_doubtful = false;
  for (Candidate *p = list.begin(); p != list.end(); ++p) {
    if (p->rank != 1 + kMaxWidth) continue;
    bool others = false;
    for (const Candidate *q = list.begin(); q != list.end(); ++q) {
      if (!in_window_of(*p, *q)) continue;
      if (!copied) {
        std::memcpy(replaced, y, sizeof(double) * static_cast<std::size_t>(n));
        copied = true;
      }
      for (int j = 0; j < q->width; ++j) replaced[q->start + j] = q->prediction[j];
      others = true;
    }
    if (!others) continue;
    Candidate again{};
    p->doubtful = !lone_spike(replaced, n, p->start, p->width, work, again, &p->margin);
    any_doubtful = any_doubtful || p->doubtful;
    for (const Candidate *q = list.begin(); q != list.end(); ++q) {
      if (!in_window_of(*p, *q)) continue;
      for (int j = 0; j < q->width; ++j) replaced[q->start + j] = y[q->start + j];
    }
  }
  if (!any_doubtful) return;
  for (Candidate *p = list.begin(); p != list.end(); ++p) {
    if (!p->doubtful) continue;
    for (const Candidate *q = list.begin(); q != list.end() && !p->dropped; ++q) {
      const bool nearer = !q->doubtful || q->margin > p->margin || (q->margin == p->margin && q < p);
      p->dropped = in_window_of(*p, *q) && nearer;
    }
  }
  list.remove_dropped();
}

}  // namespace

void despike_alone(const double x[], std::int64_t n, SpectrumWork &work, double out[],
                   std::uint8_t mask[]) {
  start_judgement(x, n, work, mask);
  const double *raw = work.raw();
  double *y = work.y();
  alone_noise(raw, n, scale_floor(raw, n), work);
  estimate_band(n, work);

  for (int pass = 0; pass < kPasses; ++pass) {
    collect(y, n, pass == 0 ? nullptr : work.changed(), work);
    if (work.candidates().size() == 0) break;
    resolve_nested(y, work);
    for (Candidate &c : work.candidates()) widen(y, n, c, work);
    judge_spoilt_again(y, n, work);
    if (accept_candidates(work.candidates(), n, kOutside, mask, work.claimed(), y) == 0) break;
    count_set(work.claimed(), n, work.changed());
  }
  refit_runs(raw, n, mask, work.band_fitter(), y);
  std::memcpy(out, y, sizeof(double) * static_cast<std::size_t>(n));
}

}  // namespace wsj::despike
