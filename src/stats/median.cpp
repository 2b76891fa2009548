// Medians by in-place selection on local copies (the caller's values are
// never reordered by median or b_median).
#include <cstdint>
#include <cstring>

#include "runtime/spectrum_length.h"
#include "stats/selection.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"

namespace {

using wsj::kSpectrumLength;
// Values a local working copy holds: one spectrum.
constexpr int32_T kCopyCapacity = kSpectrumLength;

// A NaN is the one value unequal to itself; the whole row is scanned
// without an early exit, so the loop needs no branch per value.
bool contains_nan(const real_T *v, int32_T n) {
  bool nan = false;
  for (int32_T i = 0; i < n; ++i) nan |= v[i] != v[i];
  return nan;
}

real_T mean_of_two(real_T first, real_T second);

// Integer keys in the order of the doubles (no NaN among them): the bits of
// a positive value with the sign bit set, the complement of a negative one.
uint64_t key_of(real_T v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const uint64_t negative = 0 - (bits >> 63);
  return bits ^ (negative | 0x8000000000000000ULL);
}

real_T value_of(uint64_t key) {
  const uint64_t negative = 0 - ((key >> 63) ^ 1);
  const uint64_t bits = key ^ (negative | 0x8000000000000000ULL);
  real_T v = 0.0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The keys of n values and what one pass over them tells: whether a NaN or
// a -0.0 is among them (-0.0 equals +0.0 but has other bits, the one value
// whose bits the choice of selection algorithm could change), and the bits
// in which the keys differ.
struct KeyScan {
  bool nan = false;
  bool negative_zero = false;
  uint64_t differing = 0;
};
KeyScan scan_to_keys(const real_T *v, int32_T n, uint64_t *keys) {
  constexpr uint64_t kNegativeZero = 0x8000000000000000ULL;
  KeyScan scan;
  uint64_t all = ~uint64_t{0};
  uint64_t any = 0;
  for (int32_T i = 0; i < n; ++i) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v[i], sizeof bits);
    scan.nan |= v[i] != v[i];
    scan.negative_zero |= bits == kNegativeZero;
    const uint64_t key = key_of(v[i]);
    keys[i] = key;
    all &= key;
    any |= key;
  }
  scan.differing = all ^ any;
  return scan;
}

// The key of rank k + 1 (k from 0) among keys[0..n-1] (1 <= n <= 1501)
// whose differing bits are `differing`, by most-significant-digit-first
// radix selection: count the keys of each value of the eight highest
// differing bits, keep those with the digit that holds rank k (finding the
// bits in which they still differ as they are copied), repeat.  Only
// counting and copying, no comparison between values whose outcome a
// branch predictor would have to guess.  keys is overwritten.
uint64_t select_key(uint64_t *keys, int32_T n, int32_T k, uint64_t differing) {
  uint64_t kept[kCopyCapacity];
  uint64_t *from = keys;
  uint64_t *to = kept;
  while (differing != 0) {
    const int32_T top = 63 - __builtin_clzll(differing);
    const int32_T shift = top >= 7 ? top - 7 : 0;
    int32_T count[256] = {};
    for (int32_T i = 0; i < n; ++i) ++count[(from[i] >> shift) & 255];
    int32_T digit = 0;
    while (k >= count[digit]) k -= count[digit++];
    uint64_t all = ~uint64_t{0};
    uint64_t any = 0;
    int32_T m = 0;
    for (int32_T i = 0; i < n; ++i) {
      const uint64_t key = from[i];
      const bool keep = ((key >> shift) & 255) == static_cast<uint64_t>(digit);
      to[m] = key;
      m += keep ? 1 : 0;
      all &= keep ? key : ~uint64_t{0};
      any |= keep ? key : 0;
    }
    n = m;
    differing = all ^ any;
    uint64_t *swap = from;
    from = to;
    to = swap;
  }
  return from[0];  // the remaining keys are equal
}

// The median of 5 <= n <= 1501 values given as their keys, with no NaN and
// no -0.0 among the values.  Equal values then have equal bits, so the
// values of the middle ranks are the same whichever exact selection finds
// them: this is the value the exported quickselect yields, found by a
// faster selection.  With an even n the result is the upper middle value
// when the two middle values are equal (the quickselect's shortcut, and
// what the mean of two equal values gives), else their mean taken upper
// first.  keys is overwritten.
real_T median_of_keys(uint64_t *keys, int32_T n, uint64_t differing) {
  const int32_T m = n / 2;
  if (n % 2 != 0) return value_of(select_key(keys, n, m, differing));
  uint64_t copy[kCopyCapacity];
  std::memcpy(copy, keys, sizeof(uint64_t) * static_cast<size_t>(n));
  const uint64_t upper = select_key(copy, n, m, differing);  // rank m + 1
  // Rank m holds the upper value too when fewer than m keys lie below it;
  // else it is the largest key below.
  int32_T smaller = 0;
  uint64_t below = 0;
  for (int32_T i = 0; i < n; ++i) {
    const uint64_t key = keys[i];
    smaller += key < upper ? 1 : 0;
    below = key < upper && key > below ? key : below;
  }
  if (smaller < m) return value_of(upper);
  return mean_of_two(value_of(upper), value_of(below));
}

// Mean of two values taken in order.  The difference form cannot overflow
// for large finite values of one sign; the sum form keeps the mean of two
// equal infinities that infinity instead of NaN, and serves finite values
// of opposite signs whose difference overflows (their sum cannot).
real_T mean_of_two(real_T first, real_T second) {
  if (rtIsInf(first) || rtIsInf(second)) return (first + second) * 0.5;
  const real_T difference = second - first;
  if (rtIsInf(difference)) return (first + second) * 0.5;
  return first + difference * 0.5;
}

// Middle of three by strict comparisons.
real_T middle_of_three(real_T v1, real_T v2, real_T v3) {
  if (v1 < v2) {
    if (v2 < v3) return v2;
    return v1 < v3 ? v3 : v1;
  }
  if (v1 < v3) return v1;
  return v2 < v3 ? v3 : v2;
}

// Median of four: order the first three, then place the fourth among them.
real_T median_of_four(const real_T v[4]) {
  int32_T p = 0;
  int32_T q = 0;
  int32_T r = 0;
  sort3(1, v[0], 2, v[1], 3, v[2], &p, &q, &r);
  const real_T w = v[3];
  if (!(v[p - 1] < w)) return mean_of_two(v[p - 1], v[q - 1]);
  if (w < v[r - 1]) return mean_of_two(v[q - 1], w);
  return mean_of_two(v[q - 1], v[r - 1]);
}

// Values a working copy of v takes: the count v_size names, but never fewer
// than the n values the selection reads nor more than the copy holds.
int32_T copy_count(const int32_T v_size[2], int32_T n) {
  const int64_t named = static_cast<int64_t>(v_size[0]) * v_size[1];
  if (named < n) return n;
  if (named > kCopyCapacity) return kCopyCapacity;
  return static_cast<int32_T>(named);
}

}  // namespace

extern "C" {

real_T median(const real_T x[1501]) {
  uint64_t keys[kSpectrumLength];
  const KeyScan scan = scan_to_keys(x, kSpectrumLength, keys);
  if (scan.nan) return rtNaN;
  if (!scan.negative_zero) return median_of_keys(keys, kSpectrumLength, scan.differing);
  real_T copy[kSpectrumLength];
  std::memcpy(copy, x, sizeof copy);
  return wsj::select_rank(copy, wsj::kSpectrumMiddleRank, kSpectrumLength).value;
}

real_T b_median(const real_T x_data[], const int32_T x_size[2]) {
  const int32_T rows = x_size[0];
  const int32_T columns = x_size[1];
  const int64_t count = static_cast<int64_t>(rows) * columns;
  if (rows < 1 || columns < 1 || count > kCopyCapacity) return rtNaN;
  if (columns >= 5) {
    uint64_t keys[kCopyCapacity];
    const KeyScan scan = scan_to_keys(x_data, columns, keys);
    if (scan.nan) return rtNaN;
    if (!scan.negative_zero) return median_of_keys(keys, columns, scan.differing);
  }
  real_T copy[kCopyCapacity];
  std::memcpy(copy, x_data, sizeof(real_T) * static_cast<size_t>(count));
  const int32_T row_size[2] = {1, columns};
  return vmedian(copy, row_size, columns);
}

real_T vmedian(real_T v_data[], const int32_T v_size[2], int32_T vlen) {
  const int32_T n = vlen;
  if (n < 1 || n > kCopyCapacity) return rtNaN;
  if (contains_nan(v_data, n)) return rtNaN;
  switch (n) {
    case 1:
      return v_data[0];
    case 2:
      return mean_of_two(v_data[0], v_data[1]);
    case 3:
      return middle_of_three(v_data[0], v_data[1], v_data[2]);
    case 4:
      return median_of_four(v_data);
    default:
      break;
  }
  const int32_T m = n / 2;
  real_T copy[kCopyCapacity];
  const size_t copy_bytes = sizeof(real_T) * static_cast<size_t>(copy_count(v_size, n));
  if (n % 2 != 0) {
    std::memcpy(copy, v_data, copy_bytes);
    return wsj::select_rank(copy, m + 1, n).value;
  }
  // Even count: the upper middle value first; the lower middle is the same
  // value when it falls among the ties found, else rank m among the values
  // the selection left in front of the upper one.
  const wsj::Selection upper = wsj::select_rank(v_data, m + 1, n);
  if (upper.a <= m) return upper.value;
  std::memcpy(copy, v_data, copy_bytes);
  const wsj::Selection lower = wsj::select_rank(copy, m, upper.b - 1);
  return mean_of_two(upper.value, lower.value);
}

}  // extern "C"
