// Spikes of one spectrum judged from the spectrum alone.
//
// For every gap of 1..3 samples, a least-squares cubic through the four
// samples on each side predicts the gap; with excess E_j = x_j - prediction,
// misfit rho of the cubic on the surroundings and noise standard deviation
// s, the gap is a spike when
//   max E > 5 s,
//   min E > min_ratio * rho + 3 s,
//   max E > max_ratio * rho + 2 s,
//   the largest gap sample rises more than 1 s_x above the straight lines
//   continued from the two nearest samples on either side (s_x: the noise of
//   that continuation),
// where the ratios bound what a band of the narrowest allowed width can
// reach (constants.h); for the part of rho beyond the noise,
// rho_s = sqrt(max(0, rho^2 - 4 s^2)), which overlapping bands produce, the
// ratios of a band pair apply instead.  The last test keeps kinked band tops (spectra
// interpolated linearly onto a finer grid) whose edges are straight lines.
// The noise s is the robust scale of the three-point excess
// x_i - (x_{i-1} + x_{i+1}) / 2 divided by sqrt(1.5).  Spikes are accepted
// greedily by score sum_j (E_j - 3 s) and replaced; the spectrum is judged
// again until no new spike appears (at most kPasses times).  Finally every
// run of replaced samples is refitted from the unflagged samples around it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "despike/detect.h"
#include "despike/gap_models.h"
#include "despike/robust_scale.h"

namespace wsj::despike {
namespace {

// 1 / sqrt(1.5): the three-point excess has 1.5 times the noise variance.
constexpr double kThreePointToSigma = 0.816496580927726;

}  // namespace

// Noise standard deviation along x from the three-point excess.
void alone_noise(const double x[], std::int64_t n, double floor, SpectrumWork &work) {
  double *e = work.residual();
  e[0] = std::numeric_limits<double>::quiet_NaN();
  e[n - 1] = e[0];
  for (std::int64_t i = 1; i + 1 < n; ++i) e[i] = x[i] - (x[i - 1] + x[i + 1]) / 2.0;
  double *sigma = work.alone_sigma();
  robust_scale(e, n, floor, work.scratch(), sigma);
  for (std::int64_t i = 0; i < n; ++i) sigma[i] = sigma[i] * kThreePointToSigma;

  // Noise that grows with the signal, judged on the excess over the cubic
  // through the surroundings (in noise standard deviations), which unlike
  // the three-point excess hardly sees the curvature of bands.
  const std::int64_t *bad = work.non_finite(0);
  const double spread = cubic_excess_spread();
  for (std::int64_t i = 0; i < n; ++i) {
    const bool inside = i >= kOutside && i + 1 + kOutside <= n;
    e[i] = std::numeric_limits<double>::quiet_NaN();
    if (inside && all_finite(bad, i - kOutside, i + 1 + kOutside)) {
      e[i] = (x[i] - fit_cubic(x, i, 1).prediction[0]) / spread;
    }
  }
  double *level = work.scratch() + n;
  smoothed_level(x, n, level);
  raise_for_signal(level, e, n, work.scratch(), sigma);
}

namespace {

// The apex of the gap above both straight continuations, in noise units of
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

}  // namespace

void judge_alone(const double y[], std::int64_t a, int w, double s, const AloneLimits &limits,
                 CandidateList &list) {
  const CubicFit fit = fit_cubic(y, a, w);
  double excess[kMaxWidth] = {};
  int apex = 0;
  for (int j = 0; j < w; ++j) {
    excess[j] = y[a + j] - fit.prediction[j];
    if (excess[j] > excess[apex]) apex = j;
  }
  const double largest = excess[apex];
  const double smallest = *std::min_element(excess, excess + w);
  // Allowance for a band: the single-band ratio times rho, raised to the
  // band-pair ratio for the part of rho beyond the noise.
  const double structure =
      std::sqrt(std::max(0.0, fit.rho * fit.rho - kSingle.noise_misfit * s * s));
  const int k = w - 1;
  const double rho_high = fit.rho + kSingle.misfit_spread * s;
  const double allow_min = limits.band.min_ratio[k] * rho_high +
                           (limits.pair.min_ratio[k] - limits.band.min_ratio[k]) * structure;
  const double allow_max = limits.band.max_ratio[k] * rho_high +
                           (limits.pair.max_ratio[k] - limits.band.max_ratio[k]) * structure;
  const bool spike = largest > kSingle.peak * s && smallest > allow_min + kSingle.each * s &&
                     largest > allow_max + kSingle.margin * s && above_both_sides(y, a, w, apex, s);
  if (!spike) return;
  Candidate c{0.0, a, w, {}};
  for (int j = 0; j < w; ++j) {
    c.score += excess[j] - kSingle.each * s;
    c.prediction[j] = fit.prediction[j];
  }
  list.push(c);
}

namespace {

// Collects the spikes of one pass.
void collect(const double y[], std::int64_t n, const AloneLimits &limits, SpectrumWork &work) {
  CandidateList &list = work.candidates();
  list.clear();
  const std::int64_t *bad = work.non_finite(0);
  for (int w = 1; w <= kMaxWidth; ++w) {
    for (std::int64_t a = kOutside; a + w + kOutside <= n; ++a) {
      if (!all_finite(bad, a - kOutside, a + w + kOutside)) continue;
      judge_alone(y, a, w, work.alone_sigma()[a], limits, list);
    }
  }
}

// ---- Final refit of the replaced runs --------------------------------------

// Least-squares polynomial of degree `degree` (at most 3) through m points
// (t_k, v_k), evaluated at t.  Solved by Gauss-Jordan on the normal
// equations (positions are small integers, so the system is well scaled).
double polynomial_at(const double t[], const double v[], int m, int degree, double at) {
  const int terms = degree + 1;
  double normal[4][5] = {};
  for (int k = 0; k < m; ++k) {
    double row[4] = {1.0, t[k], t[k] * t[k], t[k] * t[k] * t[k]};
    for (int r = 0; r < terms; ++r) {
      for (int c = 0; c < terms; ++c) normal[r][c] += row[r] * row[c];
      normal[r][4] += row[r] * v[k];
    }
  }
  for (int p = 0; p < terms; ++p) {
    const double pivot = normal[p][p];
    for (int c = 0; c < 5; ++c) normal[p][c] /= pivot;
    for (int r = 0; r < terms; ++r) {
      if (r == p) continue;
      const double factor = normal[r][p];
      for (int c = 0; c < 5; ++c) normal[r][c] -= factor * normal[p][c];
    }
  }
  double value = 0.0;
  double power = 1.0;
  for (int r = 0; r < terms; ++r) {
    value += normal[r][4] * power;
    power *= at;
  }
  return value;
}

// Up to kOutside unflagged finite samples stepping from `from` by `step`
// (+-1) within 2 * kOutside samples; their positions relative to `origin`
// and values are appended.  Returns how many.
int gather_support(const double x[], const std::uint8_t mask[], std::int64_t n, std::int64_t from,
                   int step, std::int64_t origin, double t[], double v[]) {
  int found = 0;
  for (std::int64_t i = from, seen = 0;
       i >= 0 && i < n && seen < 2 * kOutside && found < kOutside; i += step, ++seen) {
    if (mask[i] != 0 || !std::isfinite(x[i])) continue;
    t[found] = static_cast<double>(i - origin);
    v[found] = x[i];
    ++found;
  }
  return found;
}

// Each run of flagged samples gets the least-squares cubic through the
// unflagged samples around it (up to four each side); a run with fewer than
// two such samples on either side keeps its accepted prediction.
void refit_runs(const double x[], std::int64_t n, const std::uint8_t mask[], double y[]) {
  for (std::int64_t first = 0; first < n; ++first) {
    if (mask[first] == 0) continue;
    std::int64_t last = first;
    while (last + 1 < n && mask[last + 1] != 0) ++last;
    double t[2 * kOutside];
    double v[2 * kOutside];
    const int left = gather_support(x, mask, n, first - 1, -1, first, t, v);
    const int right = gather_support(x, mask, n, last + 1, +1, first, t + left, v + left);
    if (left >= 2 && right >= 2) {
      const int m = left + right;
      const int degree = std::min(3, m - 1);
      for (std::int64_t i = first; i <= last; ++i) {
        y[i] = polynomial_at(t, v, m, degree, static_cast<double>(i - first));
      }
    }
    first = last;
  }
}

}  // namespace

double scale_floor(const double x[], std::int64_t n) {
  double largest = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    if (std::isfinite(x[i])) largest = std::max(largest, std::fabs(x[i]));
  }
  return kScaleFloorUlps * largest * std::numeric_limits<double>::epsilon();
}

void despike_alone(const double x[], std::int64_t n, const AloneLimits &limits, SpectrumWork &work,
                  double out[], std::uint8_t mask[]) {
  double *raw = work.raw();
  double *y = work.y();
  std::memcpy(raw, x, sizeof(double) * static_cast<std::size_t>(n));
  std::memcpy(y, raw, sizeof(double) * static_cast<std::size_t>(n));
  std::memset(mask, 0, static_cast<std::size_t>(n));
  count_non_finite(raw, n, work.non_finite(0));
  alone_noise(raw, n, scale_floor(raw, n), work);

  for (int pass = 0; pass < kPasses; ++pass) {
    collect(y, n, limits, work);
    if (work.candidates().size() == 0) break;
    if (accept_candidates(work.candidates(), n, mask, work.claimed(), y) == 0) break;
  }
  refit_runs(raw, n, mask, y);
  std::memcpy(out, y, sizeof(double) * static_cast<std::size_t>(n));
}

}  // namespace wsj::despike
