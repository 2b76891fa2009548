// Stages of the denoising pipeline and the vectors that pass between them.
//
// Every vector is one spectrum of kSamples doubles.  The stages are steps of
// raman_denoise, not exported functions; the driver runs them in order:
//   baseline: x -> b        (uses `scratch` for the scaled abscissa)
//   detail:   s -> d        (5 x 1501 coefficient matrix as work storage)
//   fusion:   d -> r, w     (the same coefficient matrix as landing place)
#pragma once

#include <cstdint>

#include "wavelet_smooth_jni/types.h"

namespace wsj {

inline constexpr int32_T kSamples = 1501;
// Coefficient matrix of the 4-level transforms: 5 rows x 1501 columns,
// column-major (rows 0..3 the detail levels 1..4, row 4 the scaling row).
inline constexpr int32_T kLevels = 4;
inline constexpr int32_T kRows = kLevels + 1;
inline constexpr int32_T kCoefficients = kRows * kSamples;

void estimate_baseline(const real_T x[kSamples], real_T scratch[kSamples], real_T b[kSamples]);
void threshold_details(const real_T s[kSamples], real_T coefficients[kCoefficients],
                       real_T d[kSamples]);
void fuse_peaks(const real_T d[kSamples], real_T coefficients[kCoefficients], real_T r[kSamples],
                real_T w[kSamples]);

// ---- Pieces of the stages, exposed for tests ------------------------------

// Index of the first greatest of value(0..n-1): the scan starts at the first
// non-NaN value and moves only on a strictly greater one, so ties keep the
// lowest index and NaNs are skipped (index 0 when all are NaN).
template <typename Value>
int32_T first_greatest_index(int32_T n, Value value) {
  int32_T first = 0;
  while (first < n && value(first) != value(first)) ++first;
  if (first == n) return 0;
  int32_T best = first;
  for (int32_T i = first + 1; i < n; ++i) {
    if (value(i) > value(best)) best = i;
  }
  return best;
}

// 1-based number of the first bin of greatest count (lowest bin wins ties,
// NaN counts are skipped; 1 when there are fewer than two bins).
int32_T modal_bin(const DynArray_real_T *counts);
// The 1-based sample numbers p, ascending, with u(p) strictly below level;
// returns how many (at most 1501).
int32_T background_points(const real_T u[kSamples], real_T level, int16_t points[kSamples]);

// Universal threshold of one detail level from the median absolute
// coefficient: sigma = (median * sqrt 2) / 0.6745, level_factor = 2^level,
//   detail stage: T = sqrt(((sigma * (sigma + sigma)) / level_factor) * ln 1501)
//   fusion stage: T = sqrt(log_length * ((sigma * (sigma + sigma)) / level_factor))
// Both orders are kept: each is part of the result's bits.
real_T detail_threshold(real_T median_magnitude, real_T level_factor);
real_T fusion_threshold(real_T median_magnitude, real_T level_factor, real_T log_length);

// The weight of one sample from its fourth-root magnitude ratio a = |r| / M:
// a steep logistic step centred at a = 1/16.  Exposed for tests.
real_T fusion_weight(real_T ratio);
// Divisor that turns |r| into the ratio a: the largest signed value of r
// when it is positive; otherwise the largest magnitude (0 when r is all zero,
// in which case every ratio is taken as 0).  NaN when r is all NaN.
real_T fusion_scale(const real_T r[], int32_T n);

}  // namespace wsj
