// Stages of the denoising pipeline, the vectors that pass between them and
// the workspace one call works in.
//
// Every vector is one spectrum of kSpectrumLength doubles.  The stages are
// steps of raman_denoise, not exported functions; the driver runs them in
// order:
//   baseline: x -> b        (uses `scratch` for the scaled abscissa)
//   detail:   s -> d        (4-level shrinkage at the fixed length)
//   fusion:   d -> r, w     (Savitzky-Golay, 4-level shrinkage at run-time length)
// Each stage works in its part of the call's PipelineWork; the parts of
// different stages share memory, as only one stage runs at a time.
#pragma once

#include <cstdint>

#include "linalg/polyfit.h"
#include "runtime/block_pool.h"
#include "runtime/cache_line.h"
#include "runtime/spectrum_length.h"
#include "wavelet/work.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Coefficient matrix of the 4-level transforms: 5 rows x 1501 columns,
// column-major (rows 0..3 the detail levels 1..4, row 4 the scaling row).
inline constexpr int32_T kLevels = 4;
inline constexpr int32_T kRows = kLevels + 1;
inline constexpr int32_T kCoefficients = kRows * kSpectrumLength;

// Bins the baseline stage's histogram holds in its own storage; a histogram
// with more (1501 samples give at most a few hundred) grows into the heap.
inline constexpr int32_T kHistogramBins = 512;

struct HistogramWork {
  real_T counts[kHistogramBins];
  real_T edges[kHistogramBins + 1];
  int32_T counts_size[2];
  int32_T edges_size[2];
};

struct BaselineWork {
  alignas(kCacheLine) real_T denoised[kSpectrumLength];      // u, the wden copy of x
  alignas(kCacheLine) real_T abscissa[kSpectrumLength];      // t = 1 ... 1501
  alignas(kCacheLine) real_T point_abscissa[kSpectrumLength];  // scaled t of the background points
  alignas(kCacheLine) real_T point_values[kSpectrumLength];    // u at the background points
  int16_t points[kSpectrumLength];
  HistogramWork histogram;
  union {
    WaveletWork wden;  // the denoised copy first,
    PolyfitWork fit;   // then the cubic through the background points
  };
};

// A 4-level transform, its shrinkage and its synthesis, one after the other.
struct ShrinkageWork {
  alignas(kCacheLine) real_T coefficients[kCoefficients];
  union {
    AnalysisWork analysis;
    ShrinkWork shrink;
    SynthesisWork synthesis;
  };
};

struct FusionWork {
  alignas(kCacheLine) real_T column[kSpectrumLength];    // d as a 1501 x 1 column
  alignas(kCacheLine) real_T smoothed[kSpectrumLength];  // its Savitzky-Golay smooth
  alignas(kCacheLine) real_T row[kSpectrumLength];       // g, the smooth as a 1 x 1501 row
  int32_T row_size[2];
  ShrinkageWork shrinkage;
};

// Everything one raman_denoise call works in besides its two arguments.
struct PipelineWork {
  // A copy of the caller's spectrum, for callers that keep theirs (the
  // batch: denoise leaves s in its input).
  alignas(kCacheLine) real_T spectrum[kSpectrumLength];
  alignas(kCacheLine) real_T signal[kSpectrumLength];    // x, then s
  alignas(kCacheLine) real_T smooth[kSpectrumLength];    // the scaled abscissa, then d
  alignas(kCacheLine) real_T baseline[kSpectrumLength];  // b
  alignas(kCacheLine) real_T heavy[kSpectrumLength];     // r
  alignas(kCacheLine) real_T weights[kSpectrumLength];   // w
  union {
    BaselineWork baseline;
    ShrinkageWork detail;
    FusionWork fusion;
  } stage;
};

// Workspaces of raman_denoise calls, kept for reuse.
inline BlockPool<PipelineWork> pipeline_work_pool;

// What a run of the pipeline did besides its result, for the quality report.
struct PipelineTrace {
  // The peak weights were scaled by the largest magnitude of r, which had no
  // positive value (fusion_scale).
  bool peak_weight_safeguard;
};

// The whole pipeline in a given workspace: raman_denoise without taking one.
PipelineTrace denoise(real_T in[kSpectrumLength], real_T out[kSpectrumLength], PipelineWork &work);
// raman_denoise with its trace: the pipeline in a workspace from the pool.
PipelineTrace denoise_traced(real_T in[kSpectrumLength], real_T out[kSpectrumLength]);

void estimate_baseline(const real_T x[kSpectrumLength], real_T scratch[kSpectrumLength],
                       real_T b[kSpectrumLength], BaselineWork &work);
void threshold_details(const real_T s[kSpectrumLength], real_T d[kSpectrumLength], ShrinkageWork &work);
// Returns whether the weights were scaled by magnitude (FusionScale).
bool fuse_peaks(const real_T d[kSpectrumLength], real_T r[kSpectrumLength], real_T w[kSpectrumLength],
                FusionWork &work);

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
int32_T background_points(const real_T u[kSpectrumLength], real_T level, int16_t points[kSpectrumLength]);

// The weight of one sample from its fourth-root magnitude ratio a = |r| / M:
// a steep logistic step centred at a = 1/16.  Exposed for tests.
real_T fusion_weight(real_T ratio);
struct FusionScale;
// w[i] = fusion_weight(|r[i]| / scale.value) for the n samples (a ratio of 0
// for a zero scale); w may not alias r.
void fusion_weights(const real_T r[], int32_T n, const FusionScale &scale, real_T w[]);
// Divisor that turns |r| into the ratio a: the largest signed value of r
// when it is positive; otherwise the largest magnitude (0 when r is all zero,
// in which case every ratio is taken as 0), and by_magnitude is set.  NaN
// (by_magnitude clear) when r is all NaN.
struct FusionScale {
  real_T value;
  bool by_magnitude;
};
FusionScale fusion_scale(const real_T r[], int32_T n);

}  // namespace wsj
