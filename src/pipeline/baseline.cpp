// Baseline stage: a cubic through the samples that lie below the upper edge of
// the fullest histogram bin of a strongly denoised copy of the spectrum.
#include <cstdint>

#include "pipeline/stages.h"
#include "wavelet_smooth_jni/linalg.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {

int32_T modal_bin(const DynArray_real_T *counts) {
  const int32_T bins = counts->size[0] * counts->size[1];
  if (bins < 2) return 1;
  return first_greatest_index(bins, [&](int32_T k) { return counts->data[k]; }) + 1;
}

int32_T background_points(const real_T u[kSamples], real_T level, int16_t points[kSamples]) {
  int32_T m = 0;
  for (int32_T p = 1; p <= kSamples && m < kSamples; ++p) {
    if (u[p - 1] < level) points[m++] = static_cast<int16_t>(p);
  }
  return m;
}

namespace {

// Upper edge of the modal bin of the histogram of u.
real_T background_level(const real_T u[kSamples]) {
  DynArray_real_T *counts = nullptr;
  DynArray_real_T *edges = nullptr;
  emxInit_real_T(&counts, 2);
  emxInit_real_T(&edges, 2);
  histcounts(u, counts, edges);
  const int32_T bin = modal_bin(counts);
  emxFree_real_T(&counts);
  const real_T level = edges->data[bin];  // edge bin + 1, counted from 1
  emxFree_real_T(&edges);
  return level;
}

}  // namespace

void estimate_baseline(const real_T x[kSamples], real_T scratch[kSamples], real_T b[kSamples]) {
  // Strongly denoised copy, used only to locate and fit the background.
  real_T u[kSamples];
  wden(x, u);
  const real_T level = background_level(u);

  // Background points: samples whose denoised value lies strictly below the
  // level (a NaN is never below).
  int16_t points[kSamples];
  const int32_T m = background_points(u, level, points);

  // Centre and scale the abscissa t = 1..1501; the sum is exact, so the
  // mean is exactly 751.
  real_T t[kSamples];
  real_T total = 0.0;
  for (int32_T i = 0; i < kSamples; ++i) {
    t[i] = static_cast<real_T>(i + 1);
    total += t[i];
  }
  const real_T mean = total / static_cast<real_T>(kSamples);
  const real_T spread = b_std(t);
  real_T *z = scratch;
  for (int32_T i = 0; i < kSamples; ++i) z[i] = (t[i] - mean) / spread;

  // Least-squares cubic through the background points.
  real_T zp[kSamples];
  real_T up[kSamples];
  for (int32_T k = 0; k < m; ++k) {
    zp[k] = (static_cast<real_T>(points[k]) - mean) / spread;
    up[k] = u[points[k] - 1];
  }
  const int32_T fit_size[2] = {1, m};
  real_T coefficients[4];
  polyfit(zp, fit_size, up, fit_size, coefficients);

  // Horner's rule over the whole axis, highest power first.
  for (int32_T i = 0; i < kSamples; ++i) {
    real_T v = coefficients[0];
    v = z[i] * v + coefficients[1];
    v = z[i] * v + coefficients[2];
    v = z[i] * v + coefficients[3];
    b[i] = v;
  }
}

}  // namespace wsj
