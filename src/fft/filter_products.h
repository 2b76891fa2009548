// One level of a wavelet transform in the frequency domain, described for
// the inverse transform that takes it back: the product of a spectrum with
// the level's filter spectra is formed as the transform reads its input, so
// no product spectrum is stored and read again.
//
// The filter spectra G and H hold `period` values (the transform length);
// the level's filters are them upsampled, which reads value k of a filter
// at index (k * step) mod period.  Every product is formed with the
// rounded operations of fft/complex_products.h (filter_times, conj_times),
// by the scalar and the vector kernels alike, so the results are the same
// bits.
//
// Plain aggregates and small functions shared by the scalar and the vector
// kernels; internal linkage, like the vector engine (fft/README.md), so that
// nothing compiled into the 256-bit unit can serve another unit.
#pragma once

#include <cstdint>

#include "fft/complex_products.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Analysis: the transform's input is the detail spectrum H[m] V[k]; as each
// V[k] is read it is replaced by the next scaling spectrum G[m] V[k].
struct AnalysisLevel {
  const creal_T *G;
  const creal_T *H;
  creal_T *V;
  int32_T step;  // the upsampling stride, reduced mod the period
};

// Synthesis: the transform's input is conj(G[m]) S[k] + conj(H[m]) D[k],
// the two products formed in full, then added part by part.
struct SynthesisLevel {
  const creal_T *G;
  const creal_T *H;
  const creal_T *S;  // the smooth spectrum
  const creal_T *D;  // the detail spectrum
  int32_T step;
};

namespace {

// The filter index of value k: (k * step) mod period, exact.
constexpr int32_T upsampled_index(int32_T k, int32_T step, int32_T period) {
  return static_cast<int32_T>(static_cast<int64_t>(k) * step % period);
}

// The two levels' values k, scalar: what the vector kernels form lane by
// lane.
inline creal_T analysis_value(const AnalysisLevel &level, int32_T k, int32_T period) {
  const int32_T m = upsampled_index(k, level.step, period);
  const creal_T a = level.V[k];
  level.V[k] = filter_times(level.G[m], a);
  return filter_times(level.H[m], a);
}
inline creal_T synthesis_value(const SynthesisLevel &level, int32_T k, int32_T period) {
  const int32_T m = upsampled_index(k, level.step, period);
  const creal_T g = level.G[m];
  const creal_T h = level.H[m];
  const creal_T s = level.S[k];
  const creal_T d = level.D[k];
  const creal_T smooth = conj_times(g, s);
  const creal_T detail = conj_times(h, d);
  return {smooth.re + detail.re, smooth.im + detail.im};
}

}  // namespace
}  // namespace wsj
