// Work storage of the wavelet operations, and the forms of them that work in
// storage their caller gives.
//
// The exported functions (wavelet_smooth_jni/wavelet.h) take a WaveletWork
// from a pool for the length of the call; the pipeline gives each stage the
// parts it needs from its own per-call workspace.  Either way no two calls
// share storage, so every operation here is re-entrant.  Nothing in the
// storage carries meaning from one call to the next.
#pragma once

#include <cstdint>

#include "runtime/block_pool.h"
#include "runtime/cache_line.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Rows of the 10-level coefficient matrix (wden, modwt, imodwt).
inline constexpr int32_T kWdenLevels = 10;
inline constexpr int32_T kWdenRows = kWdenLevels + 1;

// One analysis: the extended signal (run-time lengths only; and where a
// level's inverse makes more values than the row takes) and the running
// scaling spectrum.  (A level's detail spectrum is formed as its inverse
// transform reads it, and not stored.)
struct AnalysisWork {
  alignas(kCacheLine) real_T signal[kSpectrumLength];
  alignas(kCacheLine) creal_T scaling[kSpectrumLength];
};

// One synthesis: the running scaling row (run-time lengths; the fixed length
// keeps it in the output), the detail row being taken in, and the two
// spectra of a level.
struct SynthesisWork {
  alignas(kCacheLine) real_T scaling[kSpectrumLength];
  alignas(kCacheLine) real_T detail_row[kSpectrumLength];
  alignas(kCacheLine) creal_T smooth[kSpectrumLength];
  alignas(kCacheLine) creal_T detail[kSpectrumLength];
};

// The shrinkage of one detail row: the row and its magnitudes.
struct ShrinkWork {
  alignas(kCacheLine) real_T details[kSpectrumLength];
  alignas(kCacheLine) real_T magnitudes[kSpectrumLength];
};

// Everything one exported wavelet function needs; wden needs all of it (its
// 10-level matrix, then the analysis, the shrinkage and the synthesis one
// after the other).
struct WaveletWork {
  alignas(kCacheLine) real_T coefficients[kWdenRows * kSpectrumLength];
  union {
    AnalysisWork analysis;
    ShrinkWork shrink;
    SynthesisWork synthesis;
  };
};

// Work blocks of the exported wavelet functions, kept for reuse.
inline BlockPool<WaveletWork> wavelet_work_pool;

// The fixed-length analysis of x into `levels` detail rows and a scaling row
// (modwt: 10, b_modwt: 4) and its synthesis (imodwt, b_imodwt).
void analyse_fixed(const real_T x[kSpectrumLength], int32_T levels, real_T *w, AnalysisWork &work);
void synthesise_fixed(const real_T *w, int32_T levels, real_T x[kSpectrumLength], SynthesisWork &work);

// wden of x into xd.
void wden(const real_T x[kSpectrumLength], real_T xd[kSpectrumLength], WaveletWork &work);

// c_modwt (any N up to kSpectrumLength, as the exported function) and
// c_imodwt for working lengths up to kSpectrumLength (N = 1 ... 1501 columns);
// c_imodwt returns false, writing nothing, for a longer matrix, which the
// exported function serves from the heap.
void c_modwt(const DynArray_real_T *x, real_T w_data[], int32_T w_size[2], AnalysisWork &work);
bool c_imodwt(const DynArray_real_T *w, real_T x_data[], int32_T x_size[2], SynthesisWork &work);

}  // namespace wsj
