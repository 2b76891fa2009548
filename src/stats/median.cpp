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

// What one pass over n values tells (keys: integers in the order of the
// values): whether a NaN or a -0.0 is among them (-0.0 equals +0.0
// but has other bits, the one value whose bits the choice of selection
// algorithm could change), how many keys lie below lo, and the keys from lo
// to hi, copied out with the bits in which they differ.
struct Scan {
  bool nan = false;
  bool negative_zero = false;
  int32_T below = 0;
  int32_T inside = 0;
  uint64_t differing = 0;
};
Scan scan_between(const real_T *v, int32_T n, uint64_t lo, uint64_t hi, uint64_t *inside) {
  constexpr uint64_t kNegativeZero = 0x8000000000000000ULL;
  Scan scan;
  uint64_t all = ~uint64_t{0};
  uint64_t any = 0;
  const uint64_t width = hi - lo;
  for (int32_T i = 0; i < n; ++i) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v[i], sizeof bits);
    scan.nan |= v[i] != v[i];
    scan.negative_zero |= bits == kNegativeZero;
    const uint64_t key = key_of(v[i]);
    const bool keep = key - lo <= width;  // lo <= key <= hi, in one comparison
    scan.below += key < lo ? 1 : 0;
    inside[scan.inside] = key;
    scan.inside += keep ? 1 : 0;
    all &= keep ? key : ~uint64_t{0};
    any |= keep ? key : 0;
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

// Two keys lo <= hi that bracket the ranks first..last (from 0) of the
// keys of v[0..n-1] with high probability, from a sample of evenly spaced
// values, sorted: the ranks' places in the sample, widened by two standard
// deviations of a sample rank.  Most keys then fall outside, so the radix
// selection runs on a quarter of them or so.  Too short a row for a sample
// gets the bracket of every key.
constexpr int32_T kSample = 63;
constexpr int32_T kSampleMargin = 8;
void sample_bracket(const real_T *v, int32_T n, int32_T first, int32_T last, uint64_t *lo, uint64_t *hi) {
  if (n < 4 * kSample) {
    *lo = 0;
    *hi = ~uint64_t{0};
    return;
  }
  // Insertion sort as the sample is taken.
  uint64_t sample[kSample];
  for (int32_T i = 0; i < kSample; ++i) {
    const uint64_t key = key_of(v[static_cast<int64_t>(i) * n / kSample]);
    int32_T j = i;
    for (; j > 0 && sample[j - 1] > key; --j) sample[j] = sample[j - 1];
    sample[j] = key;
  }
  const auto place = [n](int32_T rank) { return static_cast<int32_T>(static_cast<int64_t>(rank) * kSample / n); };
  const int32_T low = place(first) - kSampleMargin;
  const int32_T high = place(last) + kSampleMargin;
  *lo = sample[low > 0 ? low : 0];
  *hi = sample[high < kSample ? high : kSample - 1];
}

// The keys of ranks first and last = first or first + 1 among the keys of
// v[0..n-1], given the `count` keys `inside` a bracket that holds both
// ranks, `below` keys lying below them all (first >= below).  inside is
// overwritten.
void select_pair(const real_T *v, int32_T n, uint64_t *inside, int32_T count, int32_T below, uint64_t differing,
                 int32_T first, int32_T last, uint64_t *first_key, uint64_t *last_key) {
  *last_key = select_key(inside, count, last - below, differing);
  if (first == last) {
    *first_key = *last_key;
    return;
  }
  // Rank `first` holds the same key when no more than `first` keys lie
  // below it; else the largest smaller key (one of the bracket's, as more
  // than `below` keys are smaller, and those lie above the ones below it).
  int32_T smaller = 0;
  uint64_t largest_smaller = 0;
  for (int32_T i = 0; i < n; ++i) {
    const uint64_t key = key_of(v[i]);
    smaller += key < *last_key ? 1 : 0;
    largest_smaller = key < *last_key && key > largest_smaller ? key : largest_smaller;
  }
  *first_key = smaller <= first ? *last_key : largest_smaller;
}

// The median of v[0..n-1], 5 <= n <= 1501, by selection on the values'
// keys, or false when a -0.0 is among the values (NaN gives NaN).  Without
// -0.0 equal values have equal bits, so the values of the middle ranks are
// the same whichever exact selection finds them: this is the value the
// exported quickselect yields, found by a faster selection.  With an even n
// the result is the upper middle value when the two middle values are
// equal (the quickselect's shortcut, and what the mean of two equal values
// gives), else their mean taken upper first.  One pass over the values
// finds NaN and -0.0 and keeps the keys of the sample's bracket; a bracket
// that misses the middle ranks costs a second pass keeping every key.
bool median_by_keys(const real_T *v, int32_T n, real_T *median_value) {
  const int32_T m = n / 2;
  const int32_T first = n % 2 != 0 ? m : m - 1;
  uint64_t lo = 0;
  uint64_t hi = 0;
  sample_bracket(v, n, first, m, &lo, &hi);
  uint64_t inside[kCopyCapacity];
  Scan scan = scan_between(v, n, lo, hi, inside);
  if (scan.nan) {
    *median_value = rtNaN;
    return true;
  }
  if (scan.negative_zero) return false;
  if (first < scan.below || m >= scan.below + scan.inside) scan = scan_between(v, n, 0, ~uint64_t{0}, inside);
  uint64_t lower = 0;
  uint64_t upper = 0;
  select_pair(v, n, inside, scan.inside, scan.below, scan.differing, first, m, &lower, &upper);
  *median_value = lower == upper ? value_of(upper) : mean_of_two(value_of(upper), value_of(lower));
  return true;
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

// The selections on a working copy, for the values the selection by keys
// leaves (those with -0.0, rows of fewer than five values): out of line, so
// that the copy takes stack only when they run.
__attribute__((noinline)) real_T median_of_copy(const real_T x[1501]) {
  real_T copy[kSpectrumLength];
  std::memcpy(copy, x, sizeof copy);
  return wsj::select_rank(copy, wsj::kSpectrumMiddleRank, kSpectrumLength).value;
}

__attribute__((noinline)) real_T row_median_of_copy(const real_T x_data[], int64_t count, int32_T columns) {
  real_T copy[kCopyCapacity];
  std::memcpy(copy, x_data, sizeof(real_T) * static_cast<size_t>(count));
  const int32_T row_size[2] = {1, columns};
  return vmedian(copy, row_size, columns);
}

}  // namespace

extern "C" {

real_T median(const real_T x[1501]) {
  real_T value = 0.0;
  if (median_by_keys(x, kSpectrumLength, &value)) return value;
  return median_of_copy(x);
}

real_T b_median(const real_T x_data[], const int32_T x_size[2]) {
  const int32_T rows = x_size[0];
  const int32_T columns = x_size[1];
  const int64_t count = static_cast<int64_t>(rows) * columns;
  if (rows < 1 || columns < 1 || count > kCopyCapacity) return rtNaN;
  real_T value = 0.0;
  if (columns >= 5 && median_by_keys(x_data, columns, &value)) return value;
  return row_median_of_copy(x_data, count, columns);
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
