// Householder QR with column pivoting of an m x 4 column-major matrix.
#include <cmath>

#include "linalg/column_major.h"
#include "wavelet_smooth_jni/linalg.h"
#include "wavelet_smooth_jni/runtime.h"

using wsj::at;
using wsj::position_of;

namespace {

constexpr int32_T kColumns = 4;
constexpr real_T kEps = 2.220446049250313e-16;  // 2^-52

// Running column norms: run[j] is the norm of column j below the rows
// already reduced, ref[j] its value when last computed exactly.
struct ColumnNorms {
  real_T run[kColumns];
  real_T ref[kColumns];
};

// Downdates the norms of columns i+1 ... 4 after step i, whose row i is now
// final: run_j^2 loses A(i, j)^2.  When the cheap update has cancelled too
// far (relative to the last exact value) the norm is recomputed from the
// remaining rows.
void downdate_norms(int32_T m, int32_T i, const real_T A[], real_T tolerance,
                    ColumnNorms &norms) {
  for (int32_T j = i + 1; j <= kColumns; ++j) {
    real_T &run = norms.run[j - 1];
    real_T &ref = norms.ref[j - 1];
    if (run == 0.0) continue;
    const real_T e = std::fabs(at(A, position_of(i, j, m))) / run;
    real_T g = 1.0 - e * e;
    if (g < 0.0) g = 0.0;  // a NaN stays NaN
    const real_T ratio = run / ref;
    if (ratio * ratio * g <= tolerance) {
      if (i < m) {
        run = b_xnrm2(m - i, A, position_of(i + 1, j, m));
        ref = run;
      } else {
        run = 0.0;
        ref = 0.0;
      }
    } else {
      run = run * std::sqrt(g);
    }
  }
}

}  // namespace

extern "C" {

// A P = Q R.  On return the upper triangle of A (rows 1 ... min(m, 4)) holds
// R; below the diagonal, column i holds the reflector v_i of step i without
// its leading 1, with H_i = I - tau_i v_i v_i^T and Q = H_1 ... H_k,
// k = min(m, 4).  jpvt[i] is the original (1-based) number of the column now
// in place i.  At each step the remaining column of largest running norm is
// moved to the front, the leftmost on ties.
void xgeqp3(real_T A_data[], const int32_T A_size[2], real_T tau_data[], int32_T *tau_size,
            int32_T jpvt[4]) {
  const int32_T m = A_size[0];
  const int32_T steps = m < kColumns ? (m > 0 ? m : 0) : kColumns;
  *tau_size = steps;
  for (int32_T j = 0; j < kColumns; ++j) jpvt[j] = j + 1;
  if (steps == 0) return;

  real_T work[kColumns] = {0.0, 0.0, 0.0, 0.0};
  real_T tolerance = kEps;
  c_sqrt(&tolerance);

  // Initial column norms.
  ColumnNorms norms;
  for (int32_T j = 1; j <= kColumns; ++j) {
    norms.run[j - 1] = b_xnrm2(m, A_data, position_of(1, j, m));
    norms.ref[j - 1] = norms.run[j - 1];
  }

  for (int32_T i = 1; i <= steps; ++i) {
    const int32_T diagonal = position_of(i, i, m);

    // Pivot: bring the column of largest running norm to place i.  Its old
    // norms are not needed again, so place i's are copied over them.
    const int32_T pivot = i - 1 + ixamax(kColumns - i + 1, norms.run, i);
    if (pivot != i) {
      xswap(m, A_data, position_of(1, pivot, m), position_of(1, i, m));
      const int32_T held = jpvt[pivot - 1];
      jpvt[pivot - 1] = jpvt[i - 1];
      jpvt[i - 1] = held;
      norms.run[pivot - 1] = norms.run[i - 1];
      norms.ref[pivot - 1] = norms.ref[i - 1];
    }

    // Reflector annihilating A(i+1 ... m, i); the last row has nothing below.
    if (i < m) {
      tau_data[i - 1] = xzlarfg(m - i + 1, &at(A_data, diagonal), A_data, diagonal + 1);
    } else {
      tau_data[i - 1] = 0.0;
    }

    // Apply H_i to the trailing columns, with v_i's implicit leading 1 in
    // place of R(i, i) for the duration.
    if (i < kColumns) {
      const real_T r_ii = at(A_data, diagonal);
      at(A_data, diagonal) = 1.0;
      xzlarf(m - i + 1, kColumns - i, diagonal, tau_data[i - 1], A_data, diagonal + m, m, work);
      at(A_data, diagonal) = r_ii;
      downdate_norms(m, i, A_data, tolerance, norms);
    }
  }
}

}  // extern "C"
