// Baseline stage: a cubic through the samples that lie below the upper edge of
// the fullest histogram bin of a strongly denoised copy of the spectrum.
#include <cstdint>
#include <cstdlib>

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

int32_T background_points(const real_T u[kSpectrumLength], real_T level, int16_t points[kSpectrumLength]) {
  int32_T m = 0;
  for (int32_T p = 1; p <= kSpectrumLength && m < kSpectrumLength; ++p) {
    if (u[p - 1] < level) points[m++] = static_cast<int16_t>(p);
  }
  return m;
}

namespace {

// An empty 1 x 0 array over storage of the stage.
DynArray_real_T wrapped_row(real_T *data, int32_T size[2], int32_T capacity) {
  size[0] = 1;
  size[1] = 0;
  return {data, size, capacity, 2, false};
}

// A block the array grew into beyond the stage's storage.
void free_if_grown(DynArray_real_T &a) {
  if (a.ownsData) std::free(a.data);
}

// Upper edge of the modal bin of the histogram of u.
real_T background_level(const real_T u[kSpectrumLength], HistogramWork &work) {
  DynArray_real_T counts = wrapped_row(work.counts, work.counts_size, kHistogramBins);
  DynArray_real_T edges = wrapped_row(work.edges, work.edges_size, kHistogramBins + 1);
  histcounts(u, &counts, &edges);
  const int32_T bin = modal_bin(&counts);
  const real_T level = edges.data[bin];  // edge bin + 1, counted from 1
  free_if_grown(counts);
  free_if_grown(edges);
  return level;
}

}  // namespace

void estimate_baseline(const real_T x[kSpectrumLength], real_T scratch[kSpectrumLength],
                       real_T b[kSpectrumLength], BaselineWork &work) {
  // Strongly denoised copy, used only to locate and fit the background.
  real_T *u = work.denoised;
  wden(x, u, work.wden);
  const real_T level = background_level(u, work.histogram);

  // Background points: samples whose denoised value lies strictly below the
  // level (a NaN is never below).
  const int32_T m = background_points(u, level, work.points);

  // Centre and scale the abscissa t = 1..1501; the sum is exact, so the
  // mean is exactly 751.
  real_T *t = work.abscissa;
  real_T total = 0.0;
  for (int32_T i = 0; i < kSpectrumLength; ++i) {
    t[i] = static_cast<real_T>(i + 1);
    total += t[i];
  }
  const real_T mean = total / static_cast<real_T>(kSpectrumLength);
  const real_T spread = b_std(t);
  real_T *z = scratch;
  for (int32_T i = 0; i < kSpectrumLength; ++i) z[i] = (t[i] - mean) / spread;

  // Least-squares cubic through the background points.
  real_T *zp = work.point_abscissa;
  real_T *up = work.point_values;
  for (int32_T k = 0; k < m; ++k) {
    zp[k] = (static_cast<real_T>(work.points[k]) - mean) / spread;
    up[k] = u[work.points[k] - 1];
  }
  const int32_T fit_size[2] = {1, m};
  real_T coefficients[4];
  polyfit(zp, fit_size, up, fit_size, coefficients, work.fit);

  // Horner's rule over the whole axis, highest power first.
  for (int32_T i = 0; i < kSpectrumLength; ++i) {
    real_T v = coefficients[0];
    v = z[i] * v + coefficients[1];
    v = z[i] * v + coefficients[2];
    v = z[i] * v + coefficients[3];
    b[i] = v;
  }
}

}  // namespace wsj
