// The narrowest band found with confidence, and the width despiking keeps.
#include "despike/narrowest_band.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "despike/constants.h"
#include "wavelet_smooth_jni/despike.h"

namespace wsj::despike {
namespace {

// A clear band rises this many noise standard deviations above its
// surroundings; its half maximum is sought within kPeakReach samples.
constexpr double kClearProminence = 10.0;
constexpr std::int64_t kPeakReach = 15;
// The measured width of a sampled band is off by a few tenths of a sample:
// the width kept is at most this share of it.
constexpr double kEstimateShare = 0.9;
// A fitted width is less than this below the measured one.
constexpr double kMeasureSlack = 1.0;
// Bands of this width or more are measured, not fitted: no spike is so wide.
constexpr double kSurelyBand = 8.0;

// Where x falls to `level` walking from the top at i in direction `step`,
// interpolated linearly between the samples, as a distance from i; -1 when
// it does not within kPeakReach or a sample is not finite.
double half_crossing(const double x[], std::int64_t n, std::int64_t i, int step, double level) {
  for (std::int64_t d = 1; d <= kPeakReach; ++d) {
    const std::int64_t j = i + step * d;
    if (j < 0 || j >= n || !std::isfinite(x[j])) return -1.0;
    if (x[j] <= level) {
      const double inner = x[j - step];
      return static_cast<double>(d - 1) + (inner - level) / (inner - x[j]);
    }
  }
  return -1.0;
}

// The lowest finite sample within kPeakReach of i in direction step (the
// top itself when there is none).
double lowest_beside(const double x[], std::int64_t n, std::int64_t i, int step) {
  double lowest = x[i];
  for (std::int64_t d = 1; d <= kPeakReach; ++d) {
    const std::int64_t j = i + step * d;
    if (j < 0 || j >= n) break;
    if (std::isfinite(x[j])) lowest = std::min(lowest, x[j]);
  }
  return lowest;
}

// Whether the band fitted to the window shows a band's shape beyond any
// spike's: a straight line through the window with any run of kMaxWidth
// samples holding the top (at kSide) left free misfits the window by more
// than the band by kSingle.band_significance noise variances.  A spike of
// up to kMaxWidth samples leaves nothing outside its run; a band's flanks
// and tails reach past it.
bool shaped_beyond_spike(Window &window, const BandFit &band, double s, const BandFitter &fitter) {
  double spike_rss = std::numeric_limits<double>::infinity();
  for (int start = kSide - kMaxWidth + 1; start <= kSide; ++start) {
    for (int k = 0; k < window.size; ++k) window.used[k] = k < start || k >= start + kMaxWidth;
    spike_rss = std::min(spike_rss, fitter.line(window).rss);
  }
  for (int k = 0; k < window.size; ++k) window.used[k] = true;
  return spike_rss - band.rss > kSingle.band_significance * s * s;
}

// The width of the band of a line plus one band fitted to the top at i and
// kSide samples each side, when that fits them within noise (and the
// band-shape allowance of the spike test); 0 when it does not.  beyond_spike:
// whether its shape shows outside any spike's run (shaped_beyond_spike).
double fitted_width(const double x[], std::int64_t n, std::int64_t i, double s, const BandFitter &fitter,
                    bool &beyond_spike) {
  beyond_spike = false;
  if (i < kSide || i + kSide >= n) return 0.0;
  Window window;
  window.size = 2 * kSide + 1;
  double low = x[i];
  for (int k = 0; k < window.size; ++k) {
    const double v = x[i - kSide + k];
    if (!std::isfinite(v)) return 0.0;
    window.position[k] = k - kSide;
    window.value[k] = v;
    window.used[k] = true;
    low = std::min(low, v);
  }
  window.pattern = standard_pattern(1, false);
  const BandFit fit = fitter.single(window, nullptr, true);
  const double dof = window.size - kBandParameters;
  const double shape = kSingle.shape_error * (x[i] - low) / s;
  const double allowed = dof + kSingle.misfit_spread * std::sqrt(2.0 * dof) + shape * shape;
  if (!(fit.rss / (s * s) <= allowed) || fit.count == 0) return 0.0;
  double width = fit.band[0].width;
  for (int b = 1; b < fit.count; ++b) width = std::min(width, fit.band[b].width);
  window.pattern = -1;
  beyond_spike = shaped_beyond_spike(window, fit, s, fitter);
  return width;
}

}  // namespace

NarrowestBand narrowest_clear_band(const double x[], std::int64_t n, const double sigma[],
                                   const BandFitter &fitter) {
  NarrowestBand best;
  double best_width = std::numeric_limits<double>::infinity();
  for (std::int64_t i = 1; i + 1 < n; ++i) {
    if (!std::isfinite(x[i]) || !(x[i] > x[i - 1]) || !(x[i] >= x[i + 1])) continue;
    const double s = sigma[i];
    const double base = std::max(lowest_beside(x, n, i, -1), lowest_beside(x, n, i, 1));
    const double prominence = x[i] - base;
    if (!(prominence >= kClearProminence * s) || !(s > 0.0)) continue;
    const double half = x[i] - prominence / 2.0;
    const double left = half_crossing(x, n, i, -1, half);
    const double right = half_crossing(x, n, i, 1, half);
    if (left < 0.0 || right < 0.0) continue;
    // The fitted width where a band is fitted (measured widths of bands a
    // sample or two wide depend on where the samples fall on them).
    double width = left + right;
    bool beyond_spike = true;
    // A fit narrows the measured width by less than a sample: a band that
    // cannot become the narrowest or one below the default needs none.
    const double narrowest_possible = width - kMeasureSlack;
    if (!(narrowest_possible < best_width) && !(best.other_at < 0 || narrowest_possible < best.other_width) &&
        !(kEstimateShare * narrowest_possible < RAMAN_DENOISE_DESPIKE_DEFAULT_BAND)) {
      continue;
    }
    if (width < kSurelyBand) {
      const double fitted = fitted_width(x, n, i, s, fitter, beyond_spike);
      if (!(fitted > 0.0)) continue;
      width = std::min(width, fitted);
    }
    if (kEstimateShare * width < RAMAN_DENOISE_DESPIKE_DEFAULT_BAND) {
      ++best.narrower_than_default;
      best.surely_narrower += beyond_spike ? 1 : 0;
    } else if (best.other_at < 0 || width < best.other_width) {
      best.other_width = width;
      best.other_at = i;
    }
    if (width < best_width) {
      best_width = width;
      best.width = width;
      best.at = i;
    }
  }
  return best;
}

void NarrowestBand::merge(const NarrowestBand &more) {
  narrower_than_default += more.narrower_than_default;
  surely_narrower += more.surely_narrower;
  if (more.at >= 0 && (at < 0 || more.width < width)) {
    width = more.width;
    at = more.at;
  }
  if (more.other_at >= 0 && (other_at < 0 || more.other_width < other_width)) {
    other_width = more.other_width;
    other_at = more.other_at;
  }
}

NarrowestBand NarrowestBand::counted() const {
  if (narrower_than_default == 1 && surely_narrower == 0) {
    return {other_width, other_at, 0, 0, other_width, other_at};
  }
  return *this;
}

double band_to_keep(const NarrowestBand &found) {
  const NarrowestBand band = found.counted();
  if (band.at < 0) return kBandWhenNoneFound;
  double kept = kEstimatedBands[0];
  for (double b : kEstimatedBands) {
    if (b <= kEstimateShare * band.width) kept = b;
  }
  return kept;
}

}  // namespace wsj::despike
