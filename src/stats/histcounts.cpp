// Histogram bin counts with automatic binning.
//
// Whole-numbered data over a short range get one bin per integer; all other
// data get Scott's normal-reference width rounded to 1, 2, 3, 5 or 10 times
// a power of ten, with edges on multiples of that width.  Edges are chosen
// first, then every finite sample is counted in the bin holding it.
#include <cmath>

#include "elementary/elementary.h"
#include "runtime/array_shape.h"
#include "runtime/spectrum_length.h"
#include "stats/histogram.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"

namespace {

using wsj::kSpectrumLength;
using wsj::resize_row;
constexpr real_T kIntegerLimit = 4503599627370496.0;      // 2^52: doubles are 1 apart here
constexpr real_T kMaxIntegerRange = 50.0;                 // widest range binned per integer
constexpr real_T kSequenceTolerance = 4.440892098500626e-16;  // 2^-51
constexpr real_T kSmallestNormal = 2.2250738585072014e-308;   // 2^-1022
constexpr real_T kSmallestSubnormal = 0x1p-1074;          // 2^-1074
constexpr real_T kLargest = 1.7976931348623157e308;       // largest finite double
constexpr real_T kHalfLargest = 8.988465674311579e307;    // half the largest double

bool is_finite(real_T v) { return !rtIsInf(v) && !rtIsNaN(v); }

void single_bin(real_T left, real_T right, DynArray_real_T *edges) {
  resize_row(edges, 2);
  edges->data[0] = left;
  edges->data[1] = right;
}

// Range scan: first finite sample, then every later finite one.
wsj::FiniteRange finite_range(const real_T x[1501]) {
  wsj::FiniteRange range = {0.0, 0.0, 0};
  int32_T i = 0;
  while (i < kSpectrumLength && !is_finite(x[i])) ++i;
  if (i == kSpectrumLength) return range;
  range = {x[i], x[i], 1};
  for (++i; i < kSpectrumLength; ++i) {
    const real_T v = x[i];
    if (!is_finite(v)) continue;
    ++range.count;
    if (v < range.min) {
      range.min = v;
    } else if (v > range.max) {
      range.max = v;
    }
  }
  return range;
}

// Whole numbers only, NaNs aside; an infinity lies outside [min, max] and
// so rules the integer rule out.
bool integer_valued(const real_T x[1501], const wsj::FiniteRange &range) {
  for (int32_T i = 0; i < kSpectrumLength; ++i) {
    const real_T v = x[i];
    if (rtIsNaN(v)) continue;
    if (!(v == std::floor(v) && range.min <= v && v <= range.max)) return false;
  }
  return true;
}

bool integer_rule_applies(const real_T x[1501], const wsj::FiniteRange &range) {
  return range.min >= -kIntegerLimit && range.max <= kIntegerLimit && range.count >= 1 &&
         range.max - range.min <= kMaxIntegerRange && integer_valued(x, range);
}

// One bin per integer, edges halfway between the integers.  At min = -2^52
// the first edge rounds onto min itself and constant data leave one edge;
// they get the single bin [min, max] instead.
void integer_edges(const wsj::FiniteRange &range, DynArray_real_T *edges) {
  wsj::evenly_spaced(range.min - 0.5, 1.0, range.max + 0.5, edges);
  if (edges->size[1] < 2) single_bin(range.min, range.max, edges);
}

// Scott's raw width 3.5 sigma / n^(1/3) over the finite samples, with the
// sample variance from the two-pass sum of squared deviations.
real_T scott_raw_width(const real_T x[1501], const wsj::FiniteRange &range) {
  const auto counted = [&range](real_T v) { return range.min <= v && v <= range.max; };
  real_T sum = 0.0;
  int32_T count = 0;
  for (int32_T i = 0; i < kSpectrumLength; ++i) {
    if (!counted(x[i])) continue;
    sum += x[i];
    ++count;
  }
  const real_T mean = sum / static_cast<real_T>(count);
  real_T squares = 0.0;
  for (int32_T i = 0; i < kSpectrumLength; ++i) {
    if (!counted(x[i])) continue;
    const real_T deviation = x[i] - mean;
    squares += deviation * deviation;
  }
  const real_T variance = count >= 2 ? squares / static_cast<real_T>(count - 1) : squares;
  const real_T cube_root = wsj::elementary::count_root(range.count);  // n^RN(1/3)
  return (std::sqrt(variance) * 3.5) / cube_root;
}

// Tidy width: the raw width rounded to 1, 2, 3, 5 or 10 times a power of ten,
// the correctly rounded 10^floor(log10 raw) (an infinite raw width keeps an
// infinite power).
real_T tidy_width(real_T raw) {
  namespace elementary = wsj::elementary;
  const real_T power = rtIsInf(raw) ? rtInf : elementary::power_of_ten(elementary::floor_log10(raw));
  const real_T ratio = raw / power;
  if (ratio < 1.5) return power;
  if (ratio < 2.5) return power + power;
  if (ratio < 4.0) return 3.0 * power;
  if (ratio < 7.5) return 5.0 * power;
  return 10.0 * power;
}

// Spread-out data: edges on multiples of the tidy width, kept inside the
// doubles.
wsj::BinLayout spread_layout(real_T raw, const wsj::FiniteRange &range) {
  const real_T width = tidy_width(raw);
  real_T left = width * std::floor(range.min / width);
  if (!(left < range.min)) left = range.min;
  if (left < -kLargest) left = -kLargest;
  real_T bins = std::ceil((range.max - left) / width);
  if (bins < 1.0 || rtIsNaN(bins)) bins = 1.0;
  real_T right = left + width * bins;
  if (!(right > range.max)) right = range.max;
  if (!(right < kLargest)) right = kLargest;
  return {left, right, width, bins};
}

// (Nearly) constant data: one bin on half-integers around them.
wsj::BinLayout constant_layout(real_T spacing, const wsj::FiniteRange &range) {
  real_T unit = std::ceil(spacing);
  if (unit < 1.0 || rtIsNaN(unit)) unit = 1.0;
  const real_T right = std::ceil((range.max + unit * 0.25) * 2.0) * 0.5;
  const real_T left = std::floor((range.min - unit * 0.25) * 2.0) * 0.5;
  return {left, right, right - left, 1.0};
}

void scott_edges(const real_T x[1501], const wsj::FiniteRange &range, DynArray_real_T *edges) {
  if (range.count < 1) {
    single_bin(0.0, 1.0, edges);
    return;
  }
  // The raw width never drops below the spacing of doubles at the data.
  const real_T magnitude = std::fmax(std::fabs(range.min), std::fabs(range.max));
  const real_T spacing = eps(magnitude);
  real_T raw = scott_raw_width(x, range);
  if (raw < spacing || rtIsNaN(raw)) raw = spacing;
  const real_T spread_limit = std::fmax(std::sqrt(spacing), kSmallestNormal);
  const wsj::BinLayout layout = range.max - range.min > spread_limit
                                    ? spread_layout(raw, range)
                                    : constant_layout(spacing, range);
  wsj::layout_edges(layout, range, edges);
}

// Bin (counted from 1) of a sample within the edges: first the guess from
// the first bin's width, then a binary search when the guess misses.
int32_T bin_of(real_T v, const real_T *edge, int32_T edge_count) {
  const real_T guess = std::ceil((v - edge[0]) / (edge[1] - edge[0]));
  if (guess >= 1.0 && guess < static_cast<real_T>(edge_count)) {
    const auto k = static_cast<int32_T>(guess);
    if (edge[k - 1] <= v && v < edge[k]) return k;
  }
  int32_T low = 1;
  int32_T high = edge_count;
  while (high > low + 1) {
    const int32_T mid = (high >> 1) + (low >> 1) + (high & low & 1);
    if (v >= edge[mid - 1]) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return low;
}

// Counts in 32-bit integers first, then stored as doubles.
void count_samples(const real_T x[1501], const DynArray_real_T *edges, DynArray_real_T *counts) {
  const int32_T edge_count = edges->size[1];
  const int32_T bins = edge_count - 1;
  const real_T *edge = edges->data;
  DynArray_int32_T *tally = nullptr;
  emxInit_int32_T(&tally, 2);
  tally->size[0] = 1;
  tally->size[1] = bins;
  emxEnsureCapacity_int32_T(tally, 0);
  for (int32_T k = 0; k < bins; ++k) tally->data[k] = 0;
  for (int32_T i = 0; i < kSpectrumLength; ++i) {
    const real_T v = x[i];
    if (!(edge[0] <= v && v <= edge[edge_count - 1])) continue;
    ++tally->data[bin_of(v, edge, edge_count) - 1];
  }
  resize_row(counts, bins);
  for (int32_T k = 0; k < bins; ++k) counts->data[k] = static_cast<real_T>(tally->data[k]);
  emxFree_int32_T(&tally);
}

}  // namespace

namespace wsj {

void layout_edges(const BinLayout &layout, const FiniteRange &range, DynArray_real_T *edges) {
  if (!(layout.bins <= kMaxHistogramBins) || !is_finite(layout.left) ||
      !is_finite(layout.right)) {
    single_bin(range.min, range.max, edges);
    return;
  }
  const auto bins = static_cast<int32_T>(layout.bins);
  const real_T left = layout.left;
  const real_T right = layout.right;
  resize_row(edges, bins + 1);
  real_T *edge = edges->data;
  edge[0] = left;
  edge[bins] = right;
  if (is_finite(layout.width)) {
    for (int32_T k = 1; k < bins; ++k) edge[k] = left + layout.width * static_cast<real_T>(k);
    return;
  }
  // An infinite width means the span overflows: step by (R - L) / nb, or,
  // across zero with a huge end, by the two ends' shares separately.
  const real_T count = layout.bins;
  const bool across_zero = (left < 0.0) != (right < 0.0);
  const bool huge_end = std::fabs(left) > kHalfLargest || std::fabs(right) > kHalfLargest;
  const real_T step = (right - left) / count;
  for (int32_T k = 1; k < bins; ++k) {
    const real_T kk = static_cast<real_T>(k);
    edge[k] = across_zero && huge_end ? (left + (right / count) * kk) - (left / count) * kk
                                      : left + step * kk;
  }
}

void evenly_spaced(real_T first, real_T step, real_T last, DynArray_real_T *edges) {
  if (first == std::floor(first)) {
    const real_T count = std::floor((last - first) / step) + 1.0;
    const int32_T m = count < 1.0 ? 0 : static_cast<int32_T>(count);
    resize_row(edges, m);
    for (int32_T k = 0; k < m; ++k) edges->data[k] = first + step * static_cast<real_T>(k);
    return;
  }
  // Snap the end onto last when the candidate end is within rounding of it.
  const real_T n = std::floor((last - first) / step + 0.5);
  const real_T candidate = first + step * n;
  const real_T tolerance = kSequenceTolerance * std::fmax(std::fabs(first), std::fabs(last));
  real_T end = candidate;
  int32_T m = n < 0.0 ? 0 : static_cast<int32_T>(n) + 1;
  if (std::fabs(candidate - last) < tolerance) {
    end = last;
  } else if (candidate > last) {
    m = m > 0 ? m - 1 : 0;
    end = first + step * (n - 1.0);
  }
  // Fill from both ends so that neither end accumulates the other's error.
  resize_row(edges, m);
  real_T *e = edges->data;
  if (m < 1) return;
  e[0] = first;
  if (m < 2) return;
  e[m - 1] = end;
  const int32_T half = (m - 1) / 2;
  for (int32_T k = 1; k < half; ++k) {
    const real_T kk = static_cast<real_T>(k);
    e[k] = first + kk * step;
    e[m - 1 - k] = end - kk * step;
  }
  if ((m - 1) % 2 == 0) {
    e[half] = (first + end) * 0.5;
  } else {
    const real_T hh = static_cast<real_T>(half);
    e[half] = first + hh * step;
    e[half + 1] = end - hh * step;
  }
}

}  // namespace wsj

extern "C" {

void histcounts(const real_T x[1501], DynArray_real_T *counts, DynArray_real_T *edges) {
  const wsj::FiniteRange range = finite_range(x);
  if (integer_rule_applies(x, range)) {
    integer_edges(range, edges);
  } else {
    scott_edges(x, range, edges);
  }
  count_samples(x, edges, counts);
}

real_T eps(real_T x) {
  const real_T a = std::fabs(x);
  if (rtIsInf(a) || rtIsNaN(a)) return rtNaN;
  if (a <= kSmallestNormal) return kSmallestSubnormal;
  int exponent = 0;
  std::frexp(a, &exponent);
  return std::ldexp(1.0, exponent - 53);
}

}  // extern "C"
