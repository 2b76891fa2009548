// Natural cubic spline: second derivatives at the knots, values in between.
#include "anylength/natural_spline.h"

namespace wsj {
namespace {

double slope(const double u[], const double y[], int64_t j) {
  return (y[j + 1] - y[j]) / (u[j + 1] - u[j]);
}

double piece_value(const double u[], const double y[], const double m[], int64_t j, double x) {
  const double h = u[j + 1] - u[j];
  const double t = (x - u[j]) / h;
  const double chord = y[j] + t * (y[j + 1] - y[j]);
  const double bend = ((2.0 - t) * m[j] + (1.0 + t) * m[j + 1]) * (t * (1.0 - t));
  return chord - bend * (h * h / 6.0);
}

}  // namespace

void spline_second_derivatives(const double u[], const double y[], int64_t n, double m[],
                               double scratch[]) {
  m[0] = 0.0;
  m[n - 1] = 0.0;
  if (n < 3) return;
  // Forward elimination: scratch[j] is the reduced super-diagonal, m[j] the
  // reduced right-hand side.
  double upper = 0.0;
  double reduced = 0.0;
  for (int64_t j = 1; j <= n - 2; ++j) {
    const double left = u[j] - u[j - 1];
    const double right = u[j + 1] - u[j];
    const double rhs = 6.0 * (slope(u, y, j) - slope(u, y, j - 1));
    const double pivot = 2.0 * (left + right) - left * upper;
    upper = right / pivot;
    reduced = (rhs - left * reduced) / pivot;
    scratch[j] = upper;
    m[j] = reduced;
  }
  // Back substitution; the last interior row has no upper neighbour.
  for (int64_t j = n - 3; j >= 1; --j) m[j] = m[j] - scratch[j] * m[j + 1];
}

void spline_values(const double u[], const double y[], const double m[], int64_t n,
                   const double x[], int64_t count, double values[]) {
  int64_t j = 0;
  for (int64_t k = 0; k < count; ++k) {
    if (x[k] >= u[n - 1]) {
      values[k] = y[n - 1];
      continue;
    }
    // The piece whose left knot is the last one at or below x[k].
    while (x[k] >= u[j + 1]) ++j;
    values[k] = piece_value(u, y, m, j, x[k]);
  }
}

}  // namespace wsj
