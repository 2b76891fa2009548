// Gaussian elimination of the small dense systems of the despiking fits.
#pragma once

namespace wsj::despike {

// Solves the m x m system held augmented in rows 0..m-1 of a (column m the
// right-hand side; N >= m) by elimination without row exchanges, then back
// substitution, writing unknown r to out[index[r]].  The systems are
// symmetric positive definite, so no pivoting is needed; a pivot p of value
// v that `acceptable(p, v)` refuses stops the solve with false (out is then
// partly written).  a is overwritten.
template <int N, class Acceptable>
bool eliminate(double (&a)[N][N + 1], int m, const int index[], double out[], Acceptable acceptable) {
  for (int p = 0; p < m; ++p) {
    const double pivot = a[p][p];
    if (!acceptable(p, pivot)) return false;
    for (int r = p + 1; r < m; ++r) {
      const double factor = a[r][p] / pivot;
      for (int c = p; c <= m; ++c) a[r][c] -= factor * a[p][c];
    }
  }
  for (int r = m - 1; r >= 0; --r) {
    double value = a[r][m];
    for (int c = r + 1; c < m; ++c) value -= a[r][c] * out[index[c]];
    out[index[r]] = value / a[r][r];
  }
  return true;
}

}  // namespace wsj::despike
