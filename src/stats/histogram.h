// Building blocks of histcounts: the finite range of the samples, the bin
// layouts of the two binning rules and the edges they give.
#pragma once

#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Most bins a layout may ask for.  1501 samples under the binning rules give
// at most a few hundred; only overflowing arithmetic could ask for more, and
// such a layout is replaced by one bin (see layout_edges).
inline constexpr int32_T kMaxHistogramBins = 65536;

// Smallest and largest finite sample and the number of finite samples
// (min = max = 0 when there is none).
struct FiniteRange {
  real_T min;
  real_T max;
  int32_T count;
};

// `bins` bins of width `width` from edge `left` to edge `right`; bins is a
// whole number held as a double until it is known to be in bounds.
struct BinLayout {
  real_T left;
  real_T right;
  real_T width;
  real_T bins;
};

// Resizes edges to 1 x (bins + 1) and fills them from the layout.  A layout
// with more than kMaxHistogramBins bins (or a NaN count) or with a
// non-finite outer edge is replaced by the single bin [range.min, range.max].
void layout_edges(const BinLayout &layout, const FiniteRange &range, DynArray_real_T *edges);

// The evenly spaced sequence first, first + step, ..., up to last, resized
// into edges (1 x m).  (last - first) / step must be small enough for the
// element count to fit in 32 bits.
void evenly_spaced(real_T first, real_T step, real_T last, DynArray_real_T *edges);

}  // namespace wsj
