// Variance of coefficients that are mostly noise, with a few large ones
// (bands, spikes, distortions) set aside.
//
// robust: s = median |v| / 0.6745 (the standard deviation of Gaussian v),
//         taken again twice over the values with |v| <= 4 s (so that a few
//         large values do not lift it); the variance is s^2.
// trimmed: from the robust s, twice: s^2 = mean(v^2 over |v| <= 3 s) /
//         0.973335, the variance of a Gaussian truncated at 3 standard
//         deviations undone.  It spreads about half as much as the robust
//         one on pure noise (it uses the values, not only their ranks).
#pragma once

#include <cstdint>

namespace wsj::report {

// work holds m values; v is not changed.  m >= 1.
double robust_variance(const double v[], std::int64_t m, double work[]);
double trimmed_variance(const double v[], std::int64_t m, double work[]);

}  // namespace wsj::report
