// Non-negative least squares of a few variables: closed form for two,
// Lawson-Hanson active set for more.
#include "despike/nonnegative.h"

#include <algorithm>
#include <cmath>

#include "despike/elimination.h"

namespace wsj::despike {
namespace {

// Solves the passive rows of A z = b by Gaussian elimination (A symmetric
// positive definite there); false when a pivot vanishes.
bool solve_passive(const Gram &g, const bool passive[], double z[]) {
  int index[kMaxHeights];
  int m = 0;
  for (int j = 0; j < g.m; ++j) {
    if (passive[j]) index[m++] = j;
  }
  double a[kMaxHeights][kMaxHeights + 1];
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < m; ++c) a[r][c] = g.a[index[r]][index[c]];
    a[r][m] = g.b[index[r]];
  }
  if (!eliminate(a, m, index, z, [&](int p, double pivot) { return pivot > 1e-12 * g.a[index[p]][index[p]]; })) {
    return false;
  }
  for (int j = 0; j < g.m; ++j) {
    if (!passive[j]) z[j] = 0.0;
  }
  return true;
}

double active_set(const Gram &g, double h[]) {
  bool passive[kMaxHeights] = {};
  bool excluded[kMaxHeights] = {};  // dependent on the passive columns
  for (int j = 0; j < g.m; ++j) h[j] = 0.0;
  double scale = 0.0;
  for (int j = 0; j < g.m; ++j) scale = std::max(scale, std::fabs(g.b[j]));
  const double tolerance = 1e-13 * scale;
  for (int iteration = 0; iteration < 3 * kMaxHeights; ++iteration) {
    // The most promising variable at its bound.
    int entering = -1;
    double steepest = tolerance;
    for (int j = 0; j < g.m; ++j) {
      if (passive[j] || excluded[j] || !(g.a[j][j] > 0.0)) continue;
      double gradient = g.b[j];
      for (int c = 0; c < g.m; ++c) gradient -= g.a[j][c] * h[c];
      if (gradient > steepest) {
        steepest = gradient;
        entering = j;
      }
    }
    if (entering < 0) break;
    passive[entering] = true;
    for (int inner = 0; inner < kMaxHeights; ++inner) {
      double z[kMaxHeights];
      if (!solve_passive(g, passive, z)) {
        passive[entering] = false;
        excluded[entering] = true;
        break;
      }
      bool feasible = true;
      for (int j = 0; j < g.m; ++j) feasible = feasible && (!passive[j] || z[j] > 0.0);
      if (feasible) {
        for (int j = 0; j < g.m; ++j) h[j] = z[j];
        break;
      }
      // Step towards z until a height reaches zero; that variable leaves.
      double alpha = 1.0;
      for (int j = 0; j < g.m; ++j) {
        if (passive[j] && !(z[j] > 0.0)) alpha = std::min(alpha, h[j] / (h[j] - z[j]));
      }
      for (int j = 0; j < g.m; ++j) {
        if (!passive[j]) continue;
        h[j] = h[j] + alpha * (z[j] - h[j]);
        if (!(h[j] > 0.0)) {
          h[j] = 0.0;
          passive[j] = false;
        }
      }
    }
  }
  double gain = 0.0;
  for (int j = 0; j < g.m; ++j) {
    double ah = 0.0;
    for (int c = 0; c < g.m; ++c) ah += g.a[j][c] * h[c];
    gain += h[j] * (2.0 * g.b[j] - ah);
  }
  return gain;
}


// Two variables: the interior solution if it is feasible, else the better
// of the two one-variable solutions (the minimum of a convex quadratic over
// the quadrant lies inside or on an edge).
double two_heights(const Gram &g, double h[]) {
  const double a00 = g.a[0][0], a11 = g.a[1][1], a01 = g.a[0][1];
  const double b0 = g.b[0], b1 = g.b[1];
  h[0] = 0.0;
  h[1] = 0.0;
  double gain = 0.0;
  if (a00 > 0.0 && b0 > 0.0) {
    h[0] = b0 / a00;
    gain = b0 * h[0];
  }
  if (a11 > 0.0 && b1 > 0.0 && b1 * (b1 / a11) > gain) {
    h[0] = 0.0;
    h[1] = b1 / a11;
    gain = b1 * h[1];
  }
  const double det = a00 * a11 - a01 * a01;
  if (a00 > 0.0 && a11 > 0.0 && det > 1e-12 * (a00 * a11)) {
    const double x0 = (a11 * b0 - a01 * b1) / det;
    const double x1 = (a00 * b1 - a01 * b0) / det;
    if (x0 > 0.0 && x1 > 0.0 && x0 * b0 + x1 * b1 > gain) {
      h[0] = x0;
      h[1] = x1;
      gain = x0 * b0 + x1 * b1;
    }
  }
  return gain;
}

}  // namespace

double nonnegative_heights(const Gram &g, double h[]) {
  return g.m == 2 ? two_heights(g, h) : active_set(g, h);
}

}  // namespace wsj::despike
