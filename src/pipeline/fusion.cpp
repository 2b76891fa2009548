// Fusion stage: a heavily smoothed copy r of the lightly smoothed signal d
// (Savitzky-Golay, then a second wavelet shrinkage of run-time length) and a
// weight per sample that is near 1 on the strongest peaks of r and near 0
// elsewhere.
#include <cmath>

#include "elementary/elementary.h"
#include "pipeline/stages.h"
#include "wavelet/shrink.h"
#include "wavelet_smooth_jni/filter.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {
namespace {

// d -> g: the 9-point smoothing works on a column; g is the 1 x 1501 row,
// a dynamic array over the stage's storage.
DynArray_real_T smooth_into_row(const real_T d[kSpectrumLength], FusionWork &work) {
  int32_T column_size[2];
  permute(d, work.column, column_size);
  SavitzkyGolayFilterColumns(work.column, work.smoothed, column_size);
  work.row_size[0] = 0;
  work.row_size[1] = 0;
  DynArray_real_T g{work.row, work.row_size, kSpectrumLength, 2, false};
  const int32_T to_row[2] = {2, 1};
  ipermute(work.smoothed, column_size, to_row, &g);
  return g;
}

}  // namespace

FusionScale fusion_scale(const real_T r[], int32_T n) {
  const real_T largest = r[first_greatest_index(n, [&](int32_T i) { return r[i]; })];
  if (!(largest <= 0.0)) return {largest, false};  // positive, or NaN (all of r NaN)
  // r has no positive value: measure the peaks by magnitude instead, so that a
  // spectrum whose baseline overshoots it still gets finite weights.
  return {std::fabs(r[first_greatest_index(n, [&](int32_T i) { return std::fabs(r[i]); })]), true};
}

namespace {

// The weight 1 / (1 + e^(-50 (ratio^(1/4) - 1/2))) in its three steps, both
// functions correctly rounded; a NaN ratio gives rtNaN as the root, as
// rt_powd_snf gives it.
real_T root_of_ratio(real_T ratio) { return rtIsNaN(ratio) ? rtNaN : elementary::fourth_root(ratio); }
real_T logistic_exponential(real_T root) { return elementary::exp((root + -0.5) * -50.0); }
real_T weight_of(real_T exponential) { return 1.0 / (exponential + 1.0); }

}  // namespace

real_T fusion_weight(real_T ratio) { return weight_of(logistic_exponential(root_of_ratio(ratio))); }

// The same steps over the whole row, one step at a time: the samples of a
// step do not wait for each other (a sample's three steps would).
void fusion_weights(const real_T r[], int32_T n, const FusionScale &scale, real_T w[]) {
  for (int32_T i = 0; i < n; ++i) w[i] = root_of_ratio(scale.value == 0.0 ? 0.0 : std::fabs(r[i]) / scale.value);
  for (int32_T i = 0; i < n; ++i) w[i] = logistic_exponential(w[i]);
  for (int32_T i = 0; i < n; ++i) w[i] = weight_of(w[i]);
}

bool fuse_peaks(const real_T d[kSpectrumLength], real_T r[kSpectrumLength], real_T w[kSpectrumLength],
                FusionWork &work) {
  // Smooth, then transform at run-time length; the row holds the 1501
  // samples, so the thresholds take ln 1501 (kLogSpectrumLength, the
  // correctly rounded logarithm of that length).
  const DynArray_real_T g = smooth_into_row(d, work);
  ShrinkageWork &shrinkage = work.shrinkage;
  int32_T coefficient_size[2];
  c_modwt(&g, shrinkage.coefficients, coefficient_size, shrinkage.analysis);

  const int32_T n = coefficient_size[1];
  shrink_details({shrinkage.coefficients, kRows}, kLevels, n, kLogSpectrumLength, shrinkage.shrink);
  const DynArray_real_T D{shrinkage.coefficients, coefficient_size, kCoefficients, 2, false};
  int32_T r_size[2];
  c_imodwt(&D, r, r_size, shrinkage.synthesis);

  // Weights from the magnitude of r relative to its largest value.
  const FusionScale scale = fusion_scale(r, r_size[1]);
  fusion_weights(r, r_size[1], scale, w);
  return scale.by_magnitude;
}

}  // namespace wsj
