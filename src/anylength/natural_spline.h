// Natural cubic spline through knots (u[i], y[i]), u strictly ascending:
// the C2 piecewise cubic whose second derivative vanishes at both ends.
//
// On [u[j], u[j+1]], with h = u[j+1] - u[j], t = (x - u[j]) / h and the
// second derivatives m at the knots,
//   S(x) = y[j] + t (y[j+1] - y[j]) - (h^2 / 6) t (1 - t) ((2 - t) m[j] + (1 + t) m[j+1]),
// so S takes every knot value exactly and a constant stays exactly constant.
#pragma once

#include <cstdint>

namespace wsj {

// Second derivatives m[0..n-1] at the knots (m[0] = m[n-1] = 0), from the
// tridiagonal continuity equations of the first derivative, for j = 1..n-2:
//   h[j-1] m[j-1] + 2 (h[j-1] + h[j]) m[j] + h[j] m[j+1]
//     = 6 ((y[j+1] - y[j]) / h[j] - (y[j] - y[j-1]) / h[j-1]),
// solved by elimination without pivoting (the system is diagonally
// dominant).  n >= 2; scratch holds n doubles.
void spline_second_derivatives(const double u[], const double y[], int64_t n, double m[],
                               double scratch[]);

// values[k] = S(x[k]) for x ascending within [u[0], u[n-1]].
void spline_values(const double u[], const double y[], const double m[], int64_t n,
                   const double x[], int64_t count, double values[]);

}  // namespace wsj
