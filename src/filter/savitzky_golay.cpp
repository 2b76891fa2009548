// Savitzky-Golay smoothing of one 1501-sample column: frame length 9,
// polynomial order 2.  Every output is the value, at its own position, of
// the least-squares quadratic through a 9-sample window: the centred window
// in the interior (a 9-tap FIR), the first or last full window for the four
// samples at either end (4 x 9 projection products), so the signal is never
// extended past its ends.
//
// Every output is an inner product accumulated from the window's highest
// sample index down to its lowest, starting from 0, each product rounded
// before it is added.
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/filter.h"

namespace {

constexpr int32_T kLength = wsj::kSpectrumLength;
constexpr int32_T kFrame = 9;
constexpr int32_T kEdge = 4;  // samples at either end served by an edge window

// The coefficients are the rows of the 9 x 9 quadratic least-squares
// projection for window positions -4 ... 4 as stored in double precision.
// These exact values bind (they are a few dozen ulp off the rationals, and
// the interior taps do not sum to exactly 1), so they are literals, not
// computed.

// Interior taps, (-21, 14, 39, 54, 59, 54, 39, 14, -21)/231: tap j
// multiplies the sample j places before the FIR's output position.
constexpr real_T kInterior[kFrame] = {
    -0.09090909090909095, 0.0606060606060606,  0.1688311688311688,
    0.23376623376623373,  0.25541125541125537, 0.23376623376623373,
    0.16883116883116883,  0.06060606060606061, -0.0909090909090909,
};

// Start window: kStart[r][q] multiplies x[q] in y[r], r = 0 ... 3.
constexpr real_T kStart[kEdge][kFrame] = {
    // (109, 63, 27, 1, -15, -21, -17, -3, 21)/165
    {0.6606060606060606, 0.38181818181818183, 0.16363636363636364, 0.006060606060606072,
     -0.0909090909090909, -0.12727272727272726, -0.10303030303030301, -0.018181818181818202,
     0.12727272727272734},
    // (126, 92, 63, 39, 20, 6, -3, -7, -6)/330
    {0.38181818181818183, 0.27878787878787886, 0.19090909090909092, 0.11818181818181818,
     0.06060606060606061, 0.01818181818181816, -0.009090909090909108, -0.021212121212121265,
     -0.018181818181818202},
    // (378, 441, 464, 447, 390, 293, 156, -21, -238)/2310
    {0.16363636363636364, 0.19090909090909092, 0.20086580086580091, 0.19350649350649352,
     0.16883116883116883, 0.1268398268398268, 0.06753246753246751, -0.009090909090909143,
     -0.1030303030303031},
    // (14, 273, 447, 536, 540, 459, 293, 42, -294)/2310
    {0.006060606060606072, 0.11818181818181818, 0.19350649350649352, 0.232034632034632,
     0.23376623376623373, 0.19870129870129868, 0.1268398268398268, 0.01818181818181816,
     -0.12727272727272732},
};

// End window: kEnd[r][q] multiplies x[1492 + q] in y[1497 + r]; the start
// rows 3, 2, 1, 0 mirrored (as stored, not bit-for-bit mirror images).
constexpr real_T kEnd[kEdge][kFrame] = {
    {-0.12727272727272726, 0.01818181818181816, 0.1268398268398268, 0.19870129870129868,
     0.23376623376623373, 0.232034632034632, 0.1935064935064935, 0.11818181818181817,
     0.006060606060606016},
    {-0.10303030303030301, -0.009090909090909108, 0.06753246753246751, 0.1268398268398268,
     0.1688311688311688, 0.1935064935064935, 0.20086580086580086, 0.19090909090909092,
     0.16363636363636358},
    {-0.018181818181818202, -0.021212121212121265, -0.009090909090909143, 0.01818181818181816,
     0.0606060606060606, 0.11818181818181817, 0.19090909090909092, 0.27878787878787886,
     0.38181818181818183},
    {0.12727272727272734, -0.018181818181818202, -0.1030303030303031, -0.12727272727272732,
     -0.09090909090909095, 0.006060606060606016, 0.16363636363636358, 0.38181818181818183,
     0.6606060606060605},
};

// out[r] = sum over q of table[r][q] * window sample q, for a window given
// newest sample first (w[l] is sample 8 - l), so the sums run from sample 8
// down to 0.  Zero samples are skipped: they contribute nothing.
void project_edge(const real_T (&table)[kEdge][kFrame], const real_T w[kFrame], real_T out[kEdge]) {
  for (int32_T r = 0; r < kEdge; ++r) out[r] = 0.0;
  for (int32_T l = 0; l < kFrame; ++l) {
    const real_T sample = w[l];
    if (sample == 0.0) continue;
    const int32_T q = kFrame - 1 - l;
    for (int32_T r = 0; r < kEdge; ++r) out[r] = out[r] + sample * table[r][q];
  }
}

// The window x[first] ... x[first + 8], newest sample first.
void reversed_window(const real_T x[], int32_T first, real_T w[kFrame]) {
  for (int32_T l = 0; l < kFrame; ++l) w[l] = x[first + kFrame - 1 - l];
}

}  // namespace

extern "C" {

// y[0 ... 3] from the first window; w = x[8], x[7], ..., x[0].
void xgemm(const real_T w[9], real_T y[1501]) { project_edge(kStart, w, y); }

// y[1497 ... 1500] from the last window; w = x[1500], x[1499], ..., x[1492].
void b_xgemm(const real_T w[9], real_T y[1501]) {
  project_edge(kEnd, w, y + (kLength - kEdge));
}

// FIR with zero initial state: f[k] = sum of b_j x[k - j] over the taps that
// reach back no further than x[0], accumulated tap by tap (j = 0 first, i.e.
// newest sample first), each tap a pass over the whole signal.
void filter(const real_T x[1501], real_T y[1501], int32_T y_size[2]) {
  y_size[0] = kLength;
  y_size[1] = 1;
  for (int32_T k = 0; k < kLength; ++k) y[k] = 0.0;
  for (int32_T j = 0; j < kFrame; ++j) {
    const real_T tap = kInterior[j];
    for (int32_T k = j; k < kLength; ++k) y[k] = y[k] + x[k - j] * tap;
  }
}

void SavitzkyGolayFilterColumns(const real_T x[1501], real_T y[1501], int32_T y_size[2]) {
  y_size[0] = kLength;
  y_size[1] = 1;
  for (int32_T k = 0; k < kLength; ++k) y[k] = 0.0;

  // Start: the first full window evaluated at positions 0 ... 3.
  real_T window[kFrame];
  reversed_window(x, 0, window);
  xgemm(window, y);

  // Interior: FIR output f[c + 4] is the window centred on c; the first 8
  // FIR outputs saw fewer than 9 samples and are dropped.
  real_T fir[kLength];
  int32_T fir_size[2];
  filter(x, fir, fir_size);
  for (int32_T c = kEdge; c < kLength - kEdge; ++c) y[c] = fir[c + kEdge];

  // End: the last full window evaluated at positions 1497 ... 1500.
  reversed_window(x, kLength - kFrame, window);
  b_xgemm(window, y);
}

}  // extern "C"
