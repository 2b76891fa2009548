// Fusion stage: a heavily smoothed copy r of the lightly smoothed signal d
// (Savitzky-Golay, then a second wavelet shrinkage of run-time length) and a
// weight per sample that is near 1 on the strongest peaks of r and near 0
// elsewhere.
#include <cmath>

#include "pipeline/stages.h"
#include "wavelet_smooth_jni/filter.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {
namespace {

// d -> g: the 9-point smoothing works on a column; g is the 1 x 1501 row.
void smooth_into_row(const real_T d[kSamples], DynArray_real_T *g) {
  real_T column[kSamples];
  real_T smoothed[kSamples];
  int32_T column_size[2];
  permute(d, column, column_size);
  SavitzkyGolayFilterColumns(column, smoothed, column_size);
  const int32_T to_row[2] = {2, 1};
  ipermute(smoothed, column_size, to_row, g);
}

// Soft-thresholds the detail rows of D (5 x n) with the level rule, the
// logarithm of the length computed at run time.
void threshold_rows(DynArray_real_T *D, real_T log_length) {
  const int32_T n = D->size[1];
  auto at = [&](int32_T row, int32_T k) -> real_T & { return D->data[row + kRows * k]; };
  real_T level_factor = 1.0;
  for (int32_T level = 1; level <= kLevels; ++level) {
    const int32_T row = level - 1;
    real_T details[kSamples];
    real_T magnitudes[kSamples];
    const int32_T row_size[2] = {1, n};
    int32_T magnitude_size[2];
    for (int32_T k = 0; k < n; ++k) details[k] = at(row, k);
    c_abs(details, row_size, magnitudes, magnitude_size);
    const real_T level_median = b_median(magnitudes, magnitude_size);
    level_factor += level_factor;
    const real_T threshold = fusion_threshold(level_median, level_factor, log_length);

    for (int32_T k = 0; k < n; ++k) details[k] = at(row, k);
    b_wthresh(details, row_size, threshold);
    for (int32_T k = 0; k < n; ++k) at(row, k) = details[k];
  }
}

}  // namespace

real_T fusion_scale(const real_T r[], int32_T n) {
  const real_T largest = r[first_greatest_index(n, [&](int32_T i) { return r[i]; })];
  if (!(largest <= 0.0)) return largest;  // positive, or NaN (all of r NaN)
  // r has no positive value: measure the peaks by magnitude instead, so that a
  // spectrum whose baseline overshoots it still gets finite weights.
  return std::fabs(r[first_greatest_index(n, [&](int32_T i) { return std::fabs(r[i]); })]);
}

real_T fusion_weight(real_T ratio) {
  const real_T root = rt_powd_snf(ratio, 0.25);
  const real_T e = std::exp((root + -0.5) * -50.0);
  return 1.0 / (e + 1.0);
}

void fuse_peaks(const real_T d[kSamples], real_T coefficients[kCoefficients], real_T r[kSamples],
                real_T w[kSamples]) {
  // Smooth, then transform at run-time length into the coefficient storage.
  DynArray_real_T *g = nullptr;
  emxInit_real_T(&g, 2);
  smooth_into_row(d, g);
  int32_T coefficient_size[2];
  c_modwt(g, coefficients, coefficient_size);

  DynArray_real_T *D = nullptr;
  emxInit_real_T(&D, 2);
  const int32_T old_numel = D->size[0] * D->size[1];
  D->size[0] = coefficient_size[0];
  D->size[1] = coefficient_size[1];
  emxEnsureCapacity_real_T(D, old_numel);
  const int32_T values = coefficient_size[0] * coefficient_size[1];
  for (int32_T k = 0; k < values; ++k) D->data[k] = coefficients[k];

  real_T log_length = static_cast<real_T>(g->size[0] > g->size[1] ? g->size[0] : g->size[1]);
  emxFree_real_T(&g);
  c_log(&log_length);

  threshold_rows(D, log_length);
  int32_T r_size[2];
  c_imodwt(D, r, r_size);
  emxFree_real_T(&D);

  // Weights from the magnitude of r relative to its largest value.
  const int32_T n = r_size[1];
  const real_T scale = fusion_scale(r, n);
  for (int32_T i = 0; i < n; ++i) {
    const real_T ratio = scale == 0.0 ? 0.0 : std::fabs(r[i]) / scale;
    w[i] = fusion_weight(ratio);
  }
}

}  // namespace wsj
