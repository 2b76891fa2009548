// Noise from the three finest levels, at the spectrum's typical level.
#include "report/noise_estimate.h"

#include <algorithm>
#include <cmath>

#include "report/interior_levels.h"
#include "report/robust_variance.h"

namespace wsj::report {
namespace {

constexpr double kIndependentRatio = 1.6;  // v_1 / v_2 from which noise counts as independent

// The k-th smallest of out (0-based): a value, whichever selection finds it.
double order_statistic(const double out[], std::int64_t n, std::int64_t k, double work[]) {
  std::copy(out, out + n, work);
  std::nth_element(work, work + k, work + n);
  return work[k];
}

}  // namespace

NoiseEstimate estimate_noise(const double in[], const double out[], std::int64_t n, double work[]) {
  double *previous = work;
  double *smooth = work + n;
  double *detail = work + 2 * n;
  double *kept = work + 3 * n;
  double *scratch = work + 4 * n;
  const double lower = order_statistic(out, n, n / 4, scratch);
  const double upper = order_statistic(out, n, (3 * n) / 4, scratch);

  double variance[kNoiseLevels];
  std::copy(in, in + n, previous);
  for (int j = 1; j <= kNoiseLevels; ++j) {
    interior_level(previous, n, j, detail, smooth);
    // The sample at the middle of the coefficient's filter.
    const std::int64_t lag = level_start(j) / 2;
    std::int64_t m = 0;
    for (std::int64_t t = level_start(j); t < n; ++t) {
      const double level = out[t - lag];
      if (level >= lower && level <= upper) kept[m++] = detail[t];
    }
    if (m == 0) {  // no sample at the typical level inside the filters' reach: take them all
      for (std::int64_t t = level_start(j); t < n; ++t) kept[m++] = detail[t];
    }
    variance[j - 1] = trimmed_variance(kept, m, scratch);
    std::swap(previous, smooth);
  }

  const bool independent = variance[0] >= kIndependentRatio * variance[1];
  const double total =
      independent ? 2.0 * variance[0] : variance[0] + variance[1] + 2.0 * variance[2];
  const double sigma = std::sqrt(total);
  double correlation = 0.0;
  if (!independent && total > 0.0) correlation = std::max(0.0, 1.0 - (2.0 * variance[0]) / total);
  return {sigma, correlation};
}

}  // namespace wsj::report
