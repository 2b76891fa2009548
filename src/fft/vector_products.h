// The inputs of the inverse transforms of a wavelet level
// (fft/filter_products.h) as sources of the bit-reversed copy
// (fft/vector_input.h): W neighbouring values of the level's product
// spectrum, formed as they are read, with the filter values gathered from
// their upsampled indices.  Each lane forms exactly the scalar value.
//
// Part of the vector engine (fft/README.md): internal linkage only.
#pragma once

#include <cstdint>

#include "fft/filter_products.h"
#include "fft/vector_lanes.h"

namespace wsj {
namespace {

template <int W>
struct LevelLanes {
  using L = Lanes<W>;
  using V = typename L::V;
  using Z = Split<W>;

  // The filter indices of the values i..i+W-1: each the one before plus the
  // step, less the period once it reaches it.
  static void indices(int32_T i, int32_T step, int32_T period, int32_T (&m)[W]) {
    m[0] = upsampled_index(i, step, period);
    for (int32_T l = 1; l < W; ++l) {
      const int32_T next = m[l - 1] + step;
      m[l] = next >= period ? next - period : next;
    }
  }
  // The filter values f[m[l]], lane by lane: each complex value loaded
  // whole and the lanes unpacked as the interleaved values are
  // (Lanes::deinterleave), without a round trip through memory.
  WSJ_VECTOR_INLINE static Z gather(const creal_T *f, const int32_T (&m)[W]) {
    V even;
    V odd;
    if constexpr (W == 2) {
      __builtin_memcpy(&even, f + m[0], sizeof even);
      __builtin_memcpy(&odd, f + m[1], sizeof odd);
      return {__builtin_shufflevector(even, odd, 0, 2), __builtin_shufflevector(even, odd, 1, 3)};
    } else {
      even = L::join(L::load_half(f + m[0]), L::load_half(f + m[2]));
      odd = L::join(L::load_half(f + m[1]), L::load_half(f + m[3]));
      return {__builtin_shufflevector(even, odd, 0, 4, 2, 6), __builtin_shufflevector(even, odd, 1, 5, 3, 7)};
    }
  }
};

// H[m] V[k], each V[k] replaced by G[m] V[k] as it is read (every value is
// read once by the copy).
template <int W>
struct AnalysisValues {
  using P = LevelLanes<W>;
  AnalysisLevel level;
  int32_T period;
  WSJ_VECTOR_INLINE Split<W> vector(int32_T i) const {
    int32_T m[W];
    P::indices(i, level.step, period, m);
    Split<W> a;
    Lanes<W>::deinterleave(level.V + i, a.re, a.im);
    const Split<W> next = filter_times(P::gather(level.G, m), a);
    Lanes<W>::interleave(next.re, next.im, level.V + i);
    return filter_times(P::gather(level.H, m), a);
  }
  creal_T scalar(int32_T k) const { return analysis_value(level, k, period); }
};

// conj(G[m]) S[k] + conj(H[m]) D[k].
template <int W>
struct SynthesisValues {
  using P = LevelLanes<W>;
  SynthesisLevel level;
  int32_T period;
  WSJ_VECTOR_INLINE Split<W> vector(int32_T i) const {
    int32_T m[W];
    P::indices(i, level.step, period, m);
    Split<W> s;
    Split<W> d;
    Lanes<W>::deinterleave(level.S + i, s.re, s.im);
    Lanes<W>::deinterleave(level.D + i, d.re, d.im);
    const Split<W> smooth = conj_times(P::gather(level.G, m), s);
    const Split<W> detail = conj_times(P::gather(level.H, m), d);
    return {smooth.re + detail.re, smooth.im + detail.im};
  }
  creal_T scalar(int32_T k) const { return synthesis_value(level, k, period); }
};

}  // namespace
}  // namespace wsj
