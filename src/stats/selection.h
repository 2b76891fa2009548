// In-place selection of an order statistic (quickselect with a
// median-of-medians fallback), shared by quickselect and b_quickselect.
#pragma once

#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Outcome of selecting rank k: v(b) = value, positions 1..b-1 hold the b-1
// smallest values, every rank a..k holds value, and a <= k <= b (positions
// and ranks count from 1).
struct Selection {
  real_T value;
  int32_T a;
  int32_T b;
};

// Counts of what a selection did; tests use it to show that the
// median-of-medians pivot was taken.
struct SelectionTrace {
  int32_T partitions = 0;
  int32_T slow_pivots = 0;
};

// Selects the value of rank k among v(1..vlen), reordering them.  Calls that
// name no value (k > vlen, k < 1, vlen < 1) give NaN with a = b = 0 and touch
// nothing; a single value is returned with a = 1, b = 1.
Selection select_rank(real_T v[], int32_T k, int32_T vlen, SelectionTrace *trace = nullptr);

// Position (counted from 1) of the median of v(lo..hi), a group of one to
// five values, as the median-of-medians pivot uses it.
int32_T group_median_index(const real_T v[], int32_T lo, int32_T hi);

}  // namespace wsj
