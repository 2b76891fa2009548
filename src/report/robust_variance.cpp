// Robust and trimmed variances.
#include "report/robust_variance.h"

#include <cmath>

#include "despike/robust_scale.h"

namespace wsj::report {
namespace {

// Both variances start from one robust scale, the rescaled median of magnitudes gathered in work,
// and each refinement selects again from the untouched v, so a value dropped in one pass can
// return in the next.
constexpr double kMadToSigma = 0.6745;  // median |v| / sigma for Gaussian v
constexpr double kOutlier = 4.0;        // robust: kept within 4 sigma
constexpr double kTrim = 3.0;           // trimmed: kept within 3 sigma
// E[z^2 | |z| <= 3] for standard Gaussian z: 1 - 6 phi(3) / (2 Phi(3) - 1).
constexpr double kTrimmedVariance = 0.973335;
constexpr int kRefinements = 2;

double robust_scale_of(const double v[], std::int64_t m, double work[]) {
  for (std::int64_t k = 0; k < m; ++k) work[k] = std::fabs(v[k]);
  double s = despike::median_in_place(work, m) / kMadToSigma;
  for (int pass = 0; pass < kRefinements; ++pass) {
    // Magnitudes 1, 1, 1, 1, 100 have median 1, so s is 1.48 and the limit 5.93 drops the 100.
    const double limit = kOutlier * s;
    std::int64_t kept = 0;
    for (std::int64_t k = 0; k < m; ++k) {
      const double a = std::fabs(v[k]);
      // The comparison includes equality so that a zero scale, from mostly zero values, still
      // keeps the zeros.
      if (a <= limit) work[kept++] = a;
    }
    // A NaN scale fails every comparison; stopping here avoids a median of no values.
    if (kept == 0) break;
    s = despike::median_in_place(work, kept) / kMadToSigma;
  }
  return s;
}

}  // namespace

double robust_variance(const double v[], std::int64_t m, double work[]) {
  const double s = robust_scale_of(v, m, work);
  return s * s;
}

double trimmed_variance(const double v[], std::int64_t m, double work[]) {
  double s = robust_scale_of(v, m, work);
  double variance = s * s;
  for (int pass = 0; pass < kRefinements; ++pass) {
    const double limit = kTrim * s;
    double sum = 0.0;
    std::int64_t kept = 0;
    for (std::int64_t k = 0; k < m; ++k) {
      if (std::fabs(v[k]) <= limit) {
        sum += v[k] * v[k];
        ++kept;
      }
    }
    if (kept == 0) break;
    // Cutting the tails lowers the mean square, so the division raises it again.
    variance = (sum / static_cast<double>(kept)) / kTrimmedVariance;
    s = std::sqrt(variance);
  }
  return variance;
}

}  // namespace wsj::report
