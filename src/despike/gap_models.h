// The two models that predict a gap from its surroundings.
//
// Window of a gap of width w starting at sample a: the kOutside samples
// before it (a-4 .. a-1), the gap (a .. a+w-1) and the kOutside samples after
// it (a+w .. a+w+3).  Outside sample o (0..7) is the o-th of the eight
// surrounding samples in increasing order.  Positions t are measured from the
// gap's centre a + (w-1)/2, so the surroundings lie symmetrically at
// +-((w+1)/2), ..., +-((w+1)/2 + 3).
#pragma once

#include <cstdint>

#include "despike/constants.h"

namespace wsj::despike {

inline constexpr int kSurrounding = 2 * kOutside;

// Sample index of outside sample o of the gap [a, a + w).
inline std::int64_t outside_index(std::int64_t a, int w, int o) {
  return o < kOutside ? a - kOutside + o : a + w + (o - kOutside);
}

// Position of outside sample o relative to the gap centre.
constexpr double outside_position(int w, int o) {
  const double centre = (w - 1) / 2.0;
  const int offset = o < kOutside ? o - kOutside : w + (o - kOutside);
  return offset - centre;
}

// Position of gap sample j relative to the gap centre.
constexpr double gap_position(int w, int j) { return j - (w - 1) / 2.0; }

// Least-squares cubic through the eight surrounding samples:
//   prediction_j = sum_o predict[j][o] * x_o,
//   residual_o   = x_o - sum_o' hat[o][o'] * x_o',
//   rho          = sqrt(sum_o residual_o^2 / 4)   (8 samples, 4 parameters),
// the residual sum of squares taken as that of the values' parts along an
// orthonormal basis of what the cubic leaves (4 products, not 8 x 8).
struct CubicFit {
  double prediction[kMaxWidth];
  double rho;
};
CubicFit fit_cubic(const double x[], std::int64_t a, int w);
// fit_cubic(x, i, 1).prediction[0] alone, without the misfit.
double cubic_prediction(const double x[], std::int64_t i);

// Standard deviation of x_a - prediction_0 for a one-sample gap in white
// noise of unit standard deviation: sqrt(1 + sum_o predict[0][o]^2).
double cubic_excess_spread();

// Standard deviation, in the same noise, of e_i - (e_{i-1} + e_{i+1}) / 2
// for those excesses e: a band's curvature, which the cubic leaves in e and
// which changes little from sample to sample, cancels there.
double curvature_free_spread();

// Straight line through the surroundings of x plus beta times the
// neighbour spectrum r with its own straight line removed:
//   x ~ alpha + gamma t + beta (r - alpha_r - gamma_r t),
// beta by least squares with a Gaussian prior beta ~ 1 +- prior_sd
// (ridge weight lambda = (noise / prior_sd)^2) and clipped at 0.  The
// neighbour's own excess over its line, scaled by the standard deviation of
// beta per unit noise (1 / sqrt(sum of squares + lambda)), tells how far the
// prediction can be off because beta is uncertain.
struct NeighbourFit {
  double prediction[kMaxWidth];
  double uncertainty[kMaxWidth];  // |r_j - line_r(t_j)| / sqrt(den + lambda)
  double residual[kSurrounding];  // x_o - fitted_o
};
NeighbourFit fit_neighbour(const double x[], const double r[], std::int64_t a, int w,
                           double lambda);
// fit_neighbour(x, r, a, w, lambda).prediction[j] alone (the same bits).
double neighbour_prediction(const double x[], const double r[], std::int64_t a, int w, int j, double lambda);

}  // namespace wsj::despike
