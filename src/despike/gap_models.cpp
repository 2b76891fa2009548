// Gap predictions: a cubic through the surroundings, or a straight line plus
// a scaled neighbour spectrum.
#include "despike/gap_models.h"

#include <cmath>

namespace wsj::despike {
namespace {

constexpr int kTerms = 4;  // 1, t, t^2, t^3

// Weights of the least-squares cubic for gap width w, computed at compile
// time (so every build carries the same constants):
//   pinv = (V^T V)^-1 V^T with V the 8 x 4 matrix of powers of the
//   surrounding positions; predict = G pinv with G the powers at the gap;
//   misfit: an orthonormal basis of what the cubic leaves, the 4 columns
//   that Gram-Schmidt keeps of I - V pinv, so that the residual sum of
//   squares is the sum of the squared products of the values with them.
inline constexpr int kMisfitTerms = kSurrounding - kTerms;
struct CubicWeights {
  double predict[kMaxWidth][kSurrounding] = {};
  double misfit[kMisfitTerms][kSurrounding] = {};
};

// Square root by Newton's iteration, for the constants (v > 0).
constexpr double constant_sqrt(double v) {
  double root = v > 1.0 ? v : 1.0;
  for (int i = 0; i < 100; ++i) root = 0.5 * (root + v / root);
  return root;
}

constexpr double power(double t, int k) {
  double value = 1.0;
  for (int i = 0; i < k; ++i) value *= t;
  return value;
}

constexpr CubicWeights make_cubic_weights(int w) {
  double normal[kTerms][2 * kTerms] = {};  // [V^T V | I], reduced to [I | inverse]
  for (int r = 0; r < kTerms; ++r) {
    for (int c = 0; c < kTerms; ++c) {
      for (int o = 0; o < kSurrounding; ++o) {
        const double t = outside_position(w, o);
        normal[r][c] += power(t, r) * power(t, c);
      }
    }
    normal[r][kTerms + r] = 1.0;
  }
  // Gauss-Jordan elimination; V^T V is symmetric positive definite, so the
  // diagonal pivots suffice.
  for (int p = 0; p < kTerms; ++p) {
    const double pivot = normal[p][p];
    for (int c = 0; c < 2 * kTerms; ++c) normal[p][c] /= pivot;
    for (int r = 0; r < kTerms; ++r) {
      if (r == p) continue;
      const double factor = normal[r][p];
      for (int c = 0; c < 2 * kTerms; ++c) normal[r][c] -= factor * normal[p][c];
    }
  }
  double pinv[kTerms][kSurrounding] = {};
  for (int r = 0; r < kTerms; ++r) {
    for (int o = 0; o < kSurrounding; ++o) {
      const double t = outside_position(w, o);
      for (int c = 0; c < kTerms; ++c) pinv[r][o] += normal[r][kTerms + c] * power(t, c);
    }
  }
  CubicWeights weights;
  for (int j = 0; j < w; ++j) {
    for (int o = 0; o < kSurrounding; ++o) {
      for (int r = 0; r < kTerms; ++r) {
        weights.predict[j][o] += power(gap_position(w, j), r) * pinv[r][o];
      }
    }
  }
  double leave[kSurrounding][kSurrounding] = {};  // I - V pinv, by columns
  for (int o = 0; o < kSurrounding; ++o) {
    for (int q = 0; q < kSurrounding; ++q) {
      double hat = 0.0;
      for (int r = 0; r < kTerms; ++r) hat += power(outside_position(w, o), r) * pinv[r][q];
      leave[q][o] = (o == q ? 1.0 : 0.0) - hat;
    }
  }
  // Modified Gram-Schmidt over the columns; those that the kept ones
  // already span (norm left below 1e-6) are passed over.
  int kept = 0;
  for (int q = 0; q < kSurrounding && kept < kMisfitTerms; ++q) {
    double column[kSurrounding] = {};
    for (int o = 0; o < kSurrounding; ++o) column[o] = leave[q][o];
    for (int k = 0; k < kept; ++k) {
      double dot = 0.0;
      for (int o = 0; o < kSurrounding; ++o) dot += weights.misfit[k][o] * column[o];
      for (int o = 0; o < kSurrounding; ++o) column[o] -= dot * weights.misfit[k][o];
    }
    double norm = 0.0;
    for (int o = 0; o < kSurrounding; ++o) norm += column[o] * column[o];
    if (!(norm > 1e-12)) continue;
    norm = constant_sqrt(norm);
    for (int o = 0; o < kSurrounding; ++o) weights.misfit[kept][o] = column[o] / norm;
    ++kept;
  }
  return weights;
}

constexpr CubicWeights kCubicWeights[kMaxWidth] = {make_cubic_weights(1), make_cubic_weights(2),
                                                   make_cubic_weights(3)};

// Gram-Schmidt kept four columns: the last misfit vector has unit length.
constexpr bool misfit_basis_complete(const CubicWeights &weights) {
  double norm = 0.0;
  for (int o = 0; o < kSurrounding; ++o) norm += weights.misfit[kMisfitTerms - 1][o] * weights.misfit[kMisfitTerms - 1][o];
  return norm > 1.0 - 1e-9 && norm < 1.0 + 1e-9;
}
static_assert(misfit_basis_complete(kCubicWeights[0]) && misfit_basis_complete(kCubicWeights[1]) &&
              misfit_basis_complete(kCubicWeights[2]));

// Sum of t_o^2 over the surroundings of a gap of width w.
constexpr double position_square_sum(int w) {
  double sum = 0.0;
  for (int o = 0; o < kSurrounding; ++o) sum += outside_position(w, o) * outside_position(w, o);
  return sum;
}

constexpr double kPositionSquareSum[kMaxWidth] = {position_square_sum(1), position_square_sum(2),
                                                  position_square_sum(3)};

// Straight line a + g t through values at the surrounding positions (the
// positions sum to zero, so intercept and slope decouple).
struct Line {
  double intercept;
  double slope;
  double at(double t) const { return intercept + slope * t; }
};

Line fit_line(const double v[kSurrounding], int w) {
  double sum = 0.0;
  double moment = 0.0;
  for (int o = 0; o < kSurrounding; ++o) {
    sum += v[o];
    moment += outside_position(w, o) * v[o];
  }
  return {sum / kSurrounding, moment / kPositionSquareSum[w - 1]};
}

void gather_outside(const double x[], std::int64_t a, int w, double v[kSurrounding]) {
  for (int o = 0; o < kSurrounding; ++o) v[o] = x[outside_index(a, w, o)];
}

constexpr double excess_variance() {
  double sum = 1.0;
  for (int o = 0; o < kSurrounding; ++o) sum += kCubicWeights[0].predict[0][o] * kCubicWeights[0].predict[0][o];
  return sum;
}

}  // namespace

double cubic_excess_spread() { return std::sqrt(excess_variance()); }

namespace {

// Variance of e_i - (e_{i-1} + e_{i+1}) / 2 for the one-sample cubic excess
// e_i = x_i - prediction_i in white noise of unit variance: the sum of the
// squared weights of x_{i-5} .. x_{i+5}.
constexpr double curvature_free_variance() {
  constexpr int kReach = kOutside + 1;
  double excess[2 * kOutside + 1] = {};  // weights of e_i over x_{i-4} .. x_{i+4}
  excess[kOutside] = 1.0;
  for (int o = 0; o < kSurrounding; ++o) {
    const int offset = o < kOutside ? o - kOutside : 1 + (o - kOutside);
    excess[kOutside + offset] -= kCubicWeights[0].predict[0][o];
  }
  double weight[2 * kReach + 1] = {};
  for (int k = 0; k <= 2 * kOutside; ++k) {
    weight[k + 1] += excess[k];
    weight[k] -= 0.5 * excess[k];
    weight[k + 2] -= 0.5 * excess[k];
  }
  double sum = 0.0;
  for (double w : weight) sum += w * w;
  return sum;
}

}  // namespace

double curvature_free_spread() { return std::sqrt(curvature_free_variance()); }

CubicFit fit_cubic(const double x[], std::int64_t a, int w) {
  const CubicWeights &weights = kCubicWeights[w - 1];
  double v[kSurrounding];
  gather_outside(x, a, w, v);

  CubicFit fit{};
  for (int j = 0; j < w; ++j) {
    double p = 0.0;
    for (int o = 0; o < kSurrounding; ++o) p += weights.predict[j][o] * v[o];
    fit.prediction[j] = p;
  }
  // Misfit on the surroundings: 8 samples, 4 fitted parameters.
  double squares = 0.0;
  for (int k = 0; k < kMisfitTerms; ++k) {
    double part = 0.0;
    for (int o = 0; o < kSurrounding; ++o) part += weights.misfit[k][o] * v[o];
    squares += part * part;
  }
  fit.rho = std::sqrt(squares / (kSurrounding - kTerms));
  return fit;
}

double cubic_prediction(const double x[], std::int64_t i) {
  const CubicWeights &weights = kCubicWeights[0];
  double p = 0.0;
  for (int o = 0; o < kSurrounding; ++o) p += weights.predict[0][o] * x[outside_index(i, 1, o)];
  return p;
}

namespace {

// The model of fit_neighbour on gathered surroundings xv and rv: the two
// straight lines, the ridge ratio beta and its weight (sum of squares of
// the detrended neighbour plus lambda).
struct NeighbourRatio {
  Line x_line;
  Line r_line;
  double beta;
  double weight;
};

NeighbourRatio neighbour_ratio(const double xv[kSurrounding], const double rv[kSurrounding], int w,
                               double lambda) {
  NeighbourRatio model{fit_line(xv, w), fit_line(rv, w), 0.0, 0.0};
  double cross = 0.0;
  double squares = 0.0;
  for (int o = 0; o < kSurrounding; ++o) {
    const double t = outside_position(w, o);
    const double dx = xv[o] - model.x_line.at(t);
    const double dr = rv[o] - model.r_line.at(t);
    cross += dx * dr;
    squares += dr * dr;
  }
  model.weight = squares + lambda;
  // No structure in the neighbour and no prior weight: nothing to scale,
  // take the ratio 1 rather than divide by zero.
  model.beta = model.weight > 0.0 ? (cross + lambda) / model.weight : 1.0;
  if (!(model.beta > 0.0)) model.beta = 0.0;
  return model;
}

}  // namespace

NeighbourFit fit_neighbour(const double x[], const double r[], std::int64_t a, int w,
                           double lambda) {
  double xv[kSurrounding];
  double rv[kSurrounding];
  gather_outside(x, a, w, xv);
  gather_outside(r, a, w, rv);
  const NeighbourRatio model = neighbour_ratio(xv, rv, w, lambda);
  const double beta_spread = model.weight > 0.0 ? 1.0 / std::sqrt(model.weight) : 0.0;

  NeighbourFit fit{};
  for (int j = 0; j < w; ++j) {
    const double t = gap_position(w, j);
    const double excess = r[a + j] - model.r_line.at(t);
    fit.prediction[j] = model.x_line.at(t) + model.beta * excess;
    fit.uncertainty[j] = std::fabs(excess) * beta_spread;
  }
  for (int o = 0; o < kSurrounding; ++o) {
    const double t = outside_position(w, o);
    const double detrended = rv[o] - model.r_line.at(t);
    fit.residual[o] = xv[o] - (model.x_line.at(t) + model.beta * detrended);
  }
  return fit;
}

double neighbour_prediction(const double x[], const double r[], std::int64_t a, int w, int j, double lambda) {
  double xv[kSurrounding];
  double rv[kSurrounding];
  gather_outside(x, a, w, xv);
  gather_outside(r, a, w, rv);
  const NeighbourRatio model = neighbour_ratio(xv, rv, w, lambda);
  const double t = gap_position(w, j);
  return model.x_line.at(t) + model.beta * (r[a + j] - model.r_line.at(t));
}

}  // namespace wsj::despike
