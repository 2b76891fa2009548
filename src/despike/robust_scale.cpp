// Robust noise scale: median absolute residual, globally and per block.
#include "despike/robust_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "despike/constants.h"

namespace wsj::despike {
namespace {

// The finite |e[first..last)| copied to work; returns how many.
std::int64_t finite_magnitudes(const double e[], std::int64_t first, std::int64_t last,
                               double work[]) {
  std::int64_t m = 0;
  for (std::int64_t i = first; i < last; ++i) {
    if (std::isfinite(e[i])) work[m++] = std::fabs(e[i]);
  }
  return m;
}

// kMadToSigma * median of the finite |e| in [first, last), or -1 if none.
double mad_scale(const double e[], std::int64_t first, std::int64_t last, double work[]) {
  const std::int64_t m = finite_magnitudes(e, first, last, work);
  if (m == 0) return -1.0;
  return kMadToSigma * median_in_place(work, m);
}

// The scale of residuals of which fewer than a fifth are nonzero (counts of
// a few photons on a dark background: mostly 0, now and then 1): their root
// mean square without the largest kSparseTrim share (at least
// kSpikeResiduals of them, so that one spike on noiseless data leaves 0).
// Such residuals are noise when there are many of them, and the median and
// upper quantile, both 0, cannot tell.  work holds the m magnitudes.
double sparse_scale(double work[], std::int64_t m) {
  const std::int64_t trimmed = std::max<std::int64_t>(kSpikeResiduals, static_cast<std::int64_t>(kSparseTrim * m));
  if (m <= trimmed) return 0.0;
  const std::int64_t kept = m - trimmed;
  std::nth_element(work, work + kept, work + m);
  double squares = 0.0;
  for (std::int64_t i = 0; i < kept; ++i) squares += work[i] * work[i];
  return std::sqrt(squares / kept);
}

// The spectrum-wide scale.  When more than half of the residuals are
// exactly zero (noiseless or coarsely quantised data) the 80th percentile of
// |e| stands in: a few large residuals (the spikes themselves) cannot lift
// it, and it is zero only for data that are smooth at almost every sample.
// With that zero too, sparse_scale.  On a short spectrum one spike's residuals (up to kSpikeResiduals of them)
// would be a fifth of all, so the quantile never reaches into the largest
// kSpikeResiduals.
double global_scale(const double e[], std::int64_t n, double work[]) {
  const std::int64_t m = finite_magnitudes(e, 0, n, work);
  if (m == 0) return 0.0;
  const double mad = kMadToSigma * median_in_place(work, m);
  if (mad > 0.0) return mad;
  const std::int64_t rank = std::max<std::int64_t>(0, std::min((m * 4) / 5, m - 1 - kSpikeResiduals));
  std::nth_element(work, work + rank, work + m);
  const double upper = work[rank] / kUpperQuantile;
  if (upper > 0.0) return upper;
  return sparse_scale(work, m);
}

}  // namespace

// Few values are sorted by insertion, which for them is several times
// faster than a selection; the median is the same value either way.
constexpr std::int64_t kSortedMedian = 16;

double median_in_place(double v[], std::int64_t m) {
  const std::int64_t upper = m / 2;
  if (m <= kSortedMedian) {
    for (std::int64_t i = 1; i < m; ++i) {
      const double value = v[i];
      std::int64_t j = i;
      for (; j > 0 && v[j - 1] > value; --j) v[j] = v[j - 1];
      v[j] = value;
    }
    const double high = v[upper];
    if (m % 2 == 1) return high;
    const double low = v[upper - 1];
    return low + (high - low) / 2.0;
  }
  std::nth_element(v, v + upper, v + m);
  const double high = v[upper];
  if (m % 2 == 1) return high;
  const double low = *std::max_element(v, v + upper);
  return low + (high - low) / 2.0;
}

namespace {

// The median of the finite values of a window sliding along a sequence, one
// sample at a time: the window's values kept sorted, so that each step
// removes one value and inserts one.  The median is median_in_place's.
template <int Capacity>
class SlidingMedian {
 public:
  void insert(double v) {
    if (!std::isfinite(v)) return;
    int j = size_++;
    for (; j > 0 && sorted_[j - 1] > v; --j) sorted_[j] = sorted_[j - 1];
    sorted_[j] = v;
  }
  void remove(double v) {
    if (!std::isfinite(v)) return;
    int j = 0;
    while (j < size_ && !(sorted_[j] == v)) ++j;
    for (; j + 1 < size_; ++j) sorted_[j] = sorted_[j + 1];
    --size_;
  }
  int size() const { return size_; }
  double median() const {
    const int upper = size_ / 2;
    const double high = sorted_[upper];
    if (size_ % 2 == 1) return high;
    const double low = sorted_[upper - 1];
    return low + (high - low) / 2.0;
  }

 private:
  double sorted_[Capacity];
  int size_ = 0;
};

// Calls visit(i, median) with the median of the finite value(i - half ..
// i + half) (clipped to 0 .. n - 1) for every i with at least one.
template <int Half, typename Value, typename Visit>
void sliding_medians(std::int64_t n, Value value, Visit visit) {
  SlidingMedian<2 * Half + 1> window;
  for (std::int64_t j = 0; j < std::min<std::int64_t>(n, Half); ++j) window.insert(value(j));
  for (std::int64_t i = 0; i < n; ++i) {
    if (i - Half - 1 >= 0) window.remove(value(i - Half - 1));
    if (i + Half < n) window.insert(value(i + Half));
    if (window.size() > 0) visit(i, window.median());
  }
}

}  // namespace

// Median of a chi-square variable of one degree of freedom.
constexpr double kChiSquareMedian = 0.454936423119573;

void robust_scale(const double e[], std::int64_t n, double floor, const LocalSpread &spread,
                  double work[], double scale[]) {
  const double global = std::max(global_scale(e, n, work), floor);
  for (std::int64_t block = 0; block < n; block += spread.block) {
    const std::int64_t centre = block + spread.block / 2;
    const std::int64_t first = std::max<std::int64_t>(0, centre - spread.half_window);
    const std::int64_t last = std::min(n, centre + spread.half_window + 1);
    const double local = spread.weight * mad_scale(e, first, last, work);
    const double value = std::max(global, local);
    const std::int64_t end = std::min(n, block + spread.block);
    for (std::int64_t i = block; i < end; ++i) scale[i] = value;
  }
}

void smoothed_level(const double x[], std::int64_t n, double level[]) {
  double lowest = std::numeric_limits<double>::infinity();
  for (std::int64_t i = 0; i < n; ++i) level[i] = std::numeric_limits<double>::quiet_NaN();
  sliding_medians<4>(n, [&](std::int64_t j) { return x[j]; }, [&](std::int64_t i, double median) {
    level[i] = median;
    lowest = std::min(lowest, median);
  });
  for (std::int64_t i = 0; i < n; ++i) level[i] = level[i] - lowest;
}

void mark_local_outliers(const double e[], std::int64_t n, std::uint8_t flags[]) {
  for (std::int64_t i = 0; i < n; ++i) flags[i] = 0;
  sliding_medians<kOutlierHalfWindow>(n, [&](std::int64_t j) { return std::fabs(e[j]); },
                                      [&](std::int64_t i, double typical) {
                                        if (std::isfinite(e[i])) flags[i] = std::fabs(e[i]) > kLocalOutlier * typical ? 1 : 0;
                                      });
}

NoiseGrowth noise_growth(const double level[], const double e[], std::int64_t n, double work[]) {
  NoiseGrowth growth;
  const double global = global_scale(e, n, work);
  growth.global_variance = global * global;
  // The dimmest samples: level at most the kDimShare quantile of the
  // finite levels of usable residuals.
  double *levels = work + n;
  std::int64_t usable = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    if (std::isfinite(e[i]) && std::isfinite(level[i])) levels[usable++] = level[i];
  }
  if (usable == 0) return growth;
  const std::int64_t rank = static_cast<std::int64_t>(kDimShare * static_cast<double>(usable - 1));
  std::nth_element(levels, levels + rank, levels + usable);
  const double dim = levels[rank];
  std::int64_t m = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    if (std::isfinite(e[i]) && std::isfinite(level[i]) && level[i] <= dim) {
      work[m] = e[i];
      levels[m] = level[i];
      ++m;
    }
  }
  const double low = global_scale(work, m, levels + m);
  growth.low_variance = low * low;
  growth.low_level = median_in_place(levels, m);
  // Bright: well above the spectrum's typical noise (the dimmest samples'
  // noise can be far lower, or nothing at all on smooth data).
  const double bright = kBrightSignal * global;
  // Each bright sample's e^2 / 0.455 (the median of a chi-square of one
  // degree of freedom) estimates its variance.
  m = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const double above = level[i] - growth.low_level;
    if (!std::isfinite(e[i]) || !(above > bright)) continue;
    work[m++] = ((e[i] * e[i]) / kChiSquareMedian - growth.low_variance) / above;
  }
  if (m < kFewestBright) return growth;
  growth.gain = median_in_place(work, m);
  growth.grows = growth.gain > 0.0;
  return growth;
}

void raise_for_growth(const NoiseGrowth &growth, const double level[], std::int64_t n, double scale[]) {
  if (!growth.grows) {
    const double constant = std::sqrt(growth.global_variance);
    for (std::int64_t i = 0; i < n; ++i) scale[i] = std::max(scale[i], constant);
    return;
  }
  for (std::int64_t i = 0; i < n; ++i) {
    const double above = std::max(0.0, level[i] - growth.low_level);
    if (!std::isfinite(above)) continue;
    scale[i] = std::max(scale[i], std::sqrt(growth.low_variance + growth.gain * above));
  }
}

NoiseGrowth proportional_growth(const NoiseGrowth &of_x, const double e[], std::int64_t n, double work[]) {
  const double global = global_scale(e, n, work);
  return proportional_growth(of_x, global * global);
}

NoiseGrowth proportional_growth(const NoiseGrowth &of_x, double global_variance) {
  NoiseGrowth growth;
  growth.global_variance = global_variance;
  if (!of_x.grows || !(of_x.global_variance > 0.0)) return growth;
  const double proportion = growth.global_variance / of_x.global_variance;
  growth.low_variance = of_x.low_variance * proportion;
  growth.low_level = of_x.low_level;
  growth.gain = of_x.gain * proportion;
  growth.grows = growth.gain > 0.0;
  return growth;
}

}  // namespace wsj::despike
