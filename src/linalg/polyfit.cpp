// Least-squares cubic through a set of points: Vandermonde matrix and its
// solution through the column-pivoted QR factorisation.
#include "linalg/polyfit.h"

#include <cmath>

#include "linalg/column_major.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/linalg.h"

using wsj::at;
using wsj::position_of;

namespace {

constexpr int32_T kColumns = wsj::kCubicColumns;       // x^3, x^2, x, 1
constexpr int32_T kMaxPoints = wsj::kSpectrumLength;   // one spectrum: the storage bound
constexpr real_T kEps = 2.220446049250313e-16;  // 2^-52

// Number of leading diagonal entries of R above the tolerance
// |R(1,1)| * max(m, 4) * eps; counting stops at the first that is not.
int32_T numerical_rank(int32_T m, const real_T QR[]) {
  if (m < 1) return 0;
  const int32_T diagonal = m < kColumns ? m : kColumns;
  const int32_T larger = m > kColumns ? m : kColumns;
  const real_T tolerance = std::fabs(QR[0]) * static_cast<real_T>(larger) * kEps;
  int32_T rank = 0;
  while (rank < diagonal && std::fabs(at(QR, position_of(rank + 1, rank + 1, m))) > tolerance) {
    ++rank;
  }
  return rank;
}

// b = Q^T b = H_k ... H_1 b, one reflector at a time (v_j has an implicit
// leading 1 and its tail below the diagonal of column j).
void apply_qt(int32_T m, const real_T QR[], const real_T tau[], real_T b[]) {
  const int32_T steps = m < kColumns ? m : kColumns;
  for (int32_T j = 1; j <= steps; ++j) {
    if (tau[j - 1] == 0.0) continue;
    real_T w = b[j - 1];
    for (int32_T i = j + 1; i <= m; ++i) w = w + at(QR, position_of(i, j, m)) * b[i - 1];
    w = tau[j - 1] * w;
    if (w == 0.0) continue;
    b[j - 1] = b[j - 1] - w;
    for (int32_T i = j + 1; i <= m; ++i) b[i - 1] = b[i - 1] - at(QR, position_of(i, j, m)) * w;
  }
}

// Solves R(1:r, 1:r) z = b(1:r), r = min(m, 4), by columns from the last,
// writing z into Y in the original column order.  Every one of the r
// columns is solved whatever the rank: a (near) zero R(j, j) gives large or
// non-finite coefficients rather than a silently truncated fit.
void back_substitute(int32_T m, const real_T QR[], const int32_T piv[], const real_T b[],
                     real_T Y[]) {
  const int32_T r = m < kColumns ? m : kColumns;
  for (int32_T i = 1; i <= r; ++i) Y[piv[i - 1] - 1] = b[i - 1];
  for (int32_T j = r; j >= 1; --j) {
    real_T &y_j = Y[piv[j - 1] - 1];
    y_j = y_j / at(QR, position_of(j, j, m));
    for (int32_T i = 1; i < j; ++i) {
      real_T &y_i = Y[piv[i - 1] - 1];
      y_i = y_i - y_j * at(QR, position_of(i, j, m));
    }
  }
}

// Whether A (m x 4) and B (m values) have a shape the solver serves.
bool solvable_shape(const int32_T A_size[2], int32_T b_count) {
  const int32_T m = A_size[0];
  return m >= 0 && m <= kMaxPoints && A_size[1] == kColumns && b_count == m;
}

// The least-squares solution Y of QR Y = b for an m x 4 matrix of a
// solvable shape: QR is factored in place (pivoted Householder QR), b is
// turned into Q^T b; *rank receives the numerical rank.
void solve_in_place(real_T QR[], int32_T m, real_T b[], real_T Y[4], int32_T *rank) {
  const int32_T size[2] = {m, kColumns};
  real_T tau[kColumns];
  int32_T tau_size = 0;
  int32_T piv[kColumns];
  xgeqp3(QR, size, tau, &tau_size, piv);
  *rank = numerical_rank(m, QR);
  if (m < 1) return;
  apply_qt(m, QR, tau, b);
  back_substitute(m, QR, piv, b, Y);
}

}  // namespace

namespace wsj {

void polyfit(const real_T x_data[], const int32_T x_size[2], const real_T y_data[], const int32_T y_size[2],
             real_T p[4], PolyfitWork &work) {
  for (int32_T j = 0; j < kColumns; ++j) p[j] = 0.0;
  const int32_T n = x_size[1];
  if (n < 0 || n > kMaxPoints) return;  // more points than the storage holds: no fit
  int32_T V_size[2];
  vander(x_data, x_size, work.qr, V_size);
  if (!solvable_shape(V_size, y_size[1])) return;
  for (int32_T k = 0; k < n; ++k) work.rhs[k] = y_data[k];
  int32_T rank = 0;  // not needed for the fit
  solve_in_place(work.qr, n, work.rhs, p, &rank);
}

}  // namespace wsj

extern "C" {

void vander(const real_T x_data[], const int32_T x_size[2], real_T V_data[], int32_T V_size[2]) {
  const int32_T n = x_size[1] > 0 ? x_size[1] : 0;
  V_size[0] = n;
  V_size[1] = kColumns;
  auto V = [&](int32_T row, int32_T col) -> real_T & {
    return at(V_data, position_of(row, col, n));
  };
  // Columns from the constant up; each power is x times the one before, so
  // x^3 is x * (x * x).
  for (int32_T k = 1; k <= n; ++k) {
    const real_T x = x_data[k - 1];
    V(k, 4) = 1.0;
    V(k, 3) = x;
    V(k, 2) = x * V(k, 3);
    V(k, 1) = x * V(k, 2);
  }
}

// Private copies of A and B (A is factored, b overwritten), on the stack.
void qrsolve(const real_T A_data[], const int32_T A_size[2], const real_T B_data[],
             const int32_T *B_size, real_T Y[4], int32_T *rankA) {
  for (int32_T j = 0; j < kColumns; ++j) Y[j] = 0.0;
  *rankA = 0;
  if (!solvable_shape(A_size, *B_size)) return;
  const int32_T m = A_size[0];
  wsj::PolyfitWork copy;
  for (int32_T k = 0; k < m * kColumns; ++k) copy.qr[k] = A_data[k];
  for (int32_T k = 0; k < m; ++k) copy.rhs[k] = B_data[k];
  solve_in_place(copy.qr, m, copy.rhs, Y, rankA);
}

// The fit's storage on the stack (the size of qrsolve's copies).
void polyfit(const real_T x_data[], const int32_T x_size[2], const real_T y_data[],
             const int32_T y_size[2], real_T p[4]) {
  wsj::PolyfitWork work;
  wsj::polyfit(x_data, x_size, y_data, y_size, p, work);
}

}  // extern "C"
