// Structure energy of a residual.
#include "report/residual_structure.h"

#include <algorithm>

#include "report/interior_levels.h"
#include "report/robust_variance.h"

namespace wsj::report {

double residual_structure(const double residual[], std::int64_t n, double work[]) {
  double *previous = work;
  double *smooth = work + n;
  double *detail = work + 2 * n;
  double *scratch = work + 3 * n;
  std::copy(residual, residual + n, previous);
  double energy = 0.0;
  // Stopping once level_start(j) reaches n keeps m at least 1, so the mean below never divides by
  // zero.
  for (int j = 1; j <= kResidualLevels && level_start(j) < n; ++j) {
    interior_level(previous, n, j, detail, smooth);
    const double *coefficients = detail + level_start(j);
    const std::int64_t m = n - level_start(j);
    double sum = 0.0;
    for (std::int64_t k = 0; k < m; ++k) sum += coefficients[k] * coefficients[k];
    // Mean square less robust variance: a few large coefficients raise the first far more than the
    // second.
    const double excess = sum / static_cast<double>(m) - robust_variance(coefficients, m, scratch);
    // A negative excess is dropped so that one level cannot cancel structure found at another.
    if (excess > 0.0) energy += excess;
    std::swap(previous, smooth);
  }
  return energy;
}

}  // namespace wsj::report
