// The medians (median, b_median, vmedian) and selections (quickselect,
// b_quickselect, sort3) on any values, counts and ranks.
//
// Oracles, from a sorted copy:
//  - a NaN among the values gives a NaN median;
//  - an odd count gives the middle value; an even count a value between the
//    two middle ones (that value when they are equal);
//  - a selection of rank k returns the k-th smallest value, with the b - 1
//    smallest values in front of position b, ranks a..k all equal to it and
//    a <= k <= b; the values are only reordered (NaNs included);
//  - calls that name no value give NaN and touch nothing.
// Every buffer is exactly as long as the contract says is read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "wavelet_smooth_jni/stats.h"

namespace {

constexpr int32_T kCapacity = 1501;

bool has_nan(const std::vector<double> &v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(v[i])) return true;
  }
  return false;
}

// The bit patterns in order: equal for two orderings of the same values.
std::vector<uint64_t> sorted_bits(const double *v, std::size_t n) {
  std::vector<uint64_t> bits(n);
  for (std::size_t i = 0; i < n; ++i) bits[i] = std::bit_cast<uint64_t>(v[i]);
  std::sort(bits.begin(), bits.end());
  return bits;
}

std::vector<double> sorted(const double *v, std::size_t n) {
  std::vector<double> s(v, v + n);
  std::sort(s.begin(), s.end());
  return s;
}

// The median of the first n values against a sorted copy.
void check_median(const std::vector<double> &values, std::size_t n, double result, const char *what) {
  if (n == 0) {
    FUZZ_CHECK(std::isnan(result), what);
    return;
  }
  if (has_nan(values, n)) {
    FUZZ_CHECK(std::isnan(result), what);
    return;
  }
  const auto s = sorted(values.data(), n);
  if (n % 2 == 1) {
    FUZZ_CHECK(result == s[n / 2], what);
    return;
  }
  const double lower = s[n / 2 - 1];
  const double upper = s[n / 2];
  if (lower == upper) {
    FUZZ_CHECK(result == lower, what);
  } else if (std::isinf(lower) && std::isinf(upper)) {
    FUZZ_CHECK(std::isnan(result), what);  // the mean of -inf and +inf
  } else {
    FUZZ_CHECK(lower <= result && result <= upper, what);
  }
}

// The outcome of selecting rank k among the first n values.
void check_selection(const std::vector<double> &before, const std::vector<double> &after, std::size_t n,
                     int32_T k, double value, int32_T a, int32_T b) {
  FUZZ_CHECK(sorted_bits(before.data(), before.size()) == sorted_bits(after.data(), after.size()),
             "selection: values only reordered");
  if (has_nan(before, n)) return;
  const auto s = sorted(before.data(), n);
  FUZZ_CHECK(value == s[static_cast<std::size_t>(k) - 1], "selection: the k-th smallest value");
  FUZZ_CHECK(1 <= a && a <= k && k <= b && b <= static_cast<int32_T>(n), "selection: a <= k <= b");
  FUZZ_CHECK(fuzz::same_bits(after[static_cast<std::size_t>(b) - 1], value), "selection: v(b) = value");
  const auto front = sorted(after.data(), static_cast<std::size_t>(b) - 1);
  for (std::size_t i = 0; i < front.size(); ++i) {
    FUZZ_CHECK(front[i] == s[i], "selection: the b - 1 smallest in front of b");
  }
  for (int32_T r = a; r <= k; ++r) {
    FUZZ_CHECK(s[static_cast<std::size_t>(r) - 1] == value, "selection: ranks a..k hold value");
  }
}

void check_fixed_length(const std::vector<double> &x) {
  check_median(x, x.size(), median(x.data()), "median");

  std::vector<double> v = x;
  double value = 0.0;
  int32_T a = -1, b = -1;
  quickselect(v.data(), &value, &a, &b);
  check_selection(x, v, x.size(), 751, value, a, b);
}

void check_row_median(const std::vector<double> &x, int32_T rows, int32_T columns) {
  const int64_t count = static_cast<int64_t>(rows) * columns;
  const bool reads = rows >= 1 && columns >= 1 && count <= kCapacity;
  std::vector<double> data(reads ? static_cast<std::size_t>(count) : 1, 0.0);
  std::copy_n(x.begin(), std::min(data.size(), x.size()), data.begin());
  const std::vector<double> kept = data;
  const int32_T size[2] = {rows, columns};
  const double result = b_median(data.data(), size);
  FUZZ_CHECK(std::equal(data.begin(), data.end(), kept.begin(), fuzz::same_bits), "b_median: x unchanged");
  if (!reads) {
    FUZZ_CHECK(std::isnan(result), "b_median: NaN for an empty or oversized row");
    return;
  }
  check_median(data, static_cast<std::size_t>(columns), result, "b_median");
}

void check_vmedian(const std::vector<double> &x, int32_T vlen, int32_T rows, int32_T columns) {
  const bool reads = vlen >= 1 && vlen <= kCapacity;
  const int64_t named = static_cast<int64_t>(rows) * columns;
  const int64_t copied = reads ? std::clamp<int64_t>(named, vlen, kCapacity) : 1;
  std::vector<double> v(static_cast<std::size_t>(copied), 0.0);
  std::copy_n(x.begin(), std::min(v.size(), x.size()), v.begin());
  const std::vector<double> before = v;
  const int32_T size[2] = {rows, columns};
  const double result = vmedian(v.data(), size, vlen);
  if (!reads) {
    FUZZ_CHECK(std::isnan(result), "vmedian: NaN when vlen names no values");
    FUZZ_CHECK(std::equal(v.begin(), v.end(), before.begin(), fuzz::same_bits), "vmedian: v untouched");
    return;
  }
  FUZZ_CHECK(sorted_bits(v.data(), static_cast<std::size_t>(vlen)) ==
                 sorted_bits(before.data(), static_cast<std::size_t>(vlen)),
             "vmedian: the vlen values only reordered");
  check_median(before, static_cast<std::size_t>(vlen), result, "vmedian");
}

void check_b_quickselect(const std::vector<double> &x, int32_T k, int32_T vlen) {
  const bool names_value = vlen >= 1 && k >= 1 && k <= vlen;
  std::vector<double> v(vlen >= 1 ? static_cast<std::size_t>(vlen) : 1, 0.0);
  std::copy_n(x.begin(), std::min(v.size(), x.size()), v.begin());
  const std::vector<double> before = v;
  double value = 0.0;
  int32_T a = -1, b = -1;
  b_quickselect(v.data(), k, vlen, &value, &a, &b);
  if (!names_value) {
    FUZZ_CHECK(std::isnan(value) && a == 0 && b == 0, "b_quickselect: NaN, a = b = 0");
    FUZZ_CHECK(std::equal(v.begin(), v.end(), before.begin(), fuzz::same_bits), "b_quickselect: v untouched");
    return;
  }
  check_selection(before, v, static_cast<std::size_t>(vlen), k, value, a, b);
}

void check_sort3(const std::vector<double> &x) {
  if (x.size() < 3) return;
  int32_T j[3] = {0, 0, 0};
  sort3(1, x[0], 2, x[1], 3, x[2], &j[0], &j[1], &j[2]);
  std::vector<int32_T> positions(j, j + 3);
  std::sort(positions.begin(), positions.end());
  FUZZ_CHECK(positions == (std::vector<int32_T>{1, 2, 3}), "sort3: a permutation of the positions");
  if (has_nan(x, 3)) return;
  FUZZ_CHECK(x[j[0] - 1] <= x[j[1] - 1] && x[j[1] - 1] <= x[j[2] - 1], "sort3: smallest, middle, largest");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const auto kind = fuzz::value_kind(data);
  const int32_T rows = data.ConsumeIntegralInRange<int32_T>(-2, 40);
  const int32_T columns = data.ConsumeIntegralInRange<int32_T>(-2, kCapacity + 2);
  const int32_T vlen = data.ConsumeIntegralInRange<int32_T>(-2, kCapacity + 2);
  const int32_T k = data.ConsumeIntegralInRange<int32_T>(-2, kCapacity + 2);
  const std::vector<double> x = fuzz::values(data, kind, kCapacity);

  check_fixed_length(x);
  check_row_median(x, rows, columns);
  check_vmedian(x, vlen, rows, columns);
  check_b_quickselect(x, k, vlen);
  check_sort3(x);
  return 0;
}
