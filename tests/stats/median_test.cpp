#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "reference.h"
#include "stats/selection.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"

namespace {

constexpr int kLength = RAMAN_DENOISE_SAMPLES;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Input shapes that stress pivot choice: sorted runs, ties, symmetric
// patterns, infinities and random data.
using Shape = std::function<double(int i, int n)>;
struct ShapeCase {
  const char *name;
  Shape value;
};

double random_value(int i, int n, int levels) {
  reference::Random rng(static_cast<std::uint64_t>(n) * 7919 + static_cast<std::uint64_t>(i));
  const double u = rng.uniform(0.0, 1.0);
  return levels > 0 ? std::floor(u * levels) : u;
}

const ShapeCase kShapes[] = {
    {"sorted", [](int i, int) { return i; }},
    {"reversed", [](int i, int n) { return n - i; }},
    {"all equal", [](int, int) { return 2.5; }},
    {"three values", [](int i, int) { return i % 3; }},
    {"two values, one rare", [](int i, int) { return i % 97 == 0 ? -1.0 : 4.0; }},
    {"organ pipe", [](int i, int n) { return std::min(i, n - 1 - i); }},
    {"sawtooth", [](int i, int) { return i % 17; }},
    {"random", [](int i, int n) { return random_value(i, n, 0); }},
    {"random ties", [](int i, int n) { return random_value(i, n, 5); }},
    {"signed zeros", [](int i, int) { return i % 2 == 0 ? 0.0 : -0.0; }},
    {"infinities at ends", [](int i, int n) { return i == 0 ? -kInf : i == n - 1 ? kInf : i % 7; }},
    {"mostly +Inf", [](int i, int) { return i % 4 == 0 ? 1.0 : kInf; }},
    {"mostly -Inf", [](int i, int) { return i % 4 == 0 ? 1.0 : -kInf; }},
    // Keys that share all but their lowest bits, keys spread over many
    // exponents, and keys of both signs: each digit of the radix selection
    // splits them differently.
    {"neighbouring doubles", [](int i, int n) { return 1.0 + ((i * 37) % n) * std::numeric_limits<double>::epsilon(); }},
    {"decades apart", [](int i, int n) { return std::pow(10.0, 12.0 * random_value(i, n, 0) - 6.0); }},
    {"both signs", [](int i, int n) { return 2.0 * random_value(i, n, 0) - 1.0; }},
    // Every 1/63 of the row (where a sample of 63 evenly spaced values
    // would look) far above the rest: the middle ranks lie outside any
    // bracket such a sample suggests.
    {"evenly spaced outliers", [](int i, int n) {
       for (const int j : {i * 63 / n, (i * 63 + n - 1) / n}) {
         if (j < 63 && static_cast<long>(j) * n / 63 == i) return 1e6 + i;
       }
       return random_value(i, n, 0);
     }},
};

std::vector<double> make(const Shape &shape, int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = shape(i, n);
  return v;
}

// A start that defeats the first two pivots: the wanted position holds the
// maximum (first partition removes one value), and the median of three of
// the remaining range is its second largest value (the second removes one
// more), so after two partitions the range has not halved.
std::vector<double> median_of_three_killer(int n, int k) {
  std::vector<double> v(static_cast<std::size_t>(n));
  double fill = 1.0;  // 1 .. n - 3 at the other positions, ascending
  for (int i = 0; i < n; ++i) {
    if (i != k - 1 && i != 0 && i != n - 2) v[static_cast<std::size_t>(i)] = fill++;
  }
  v[static_cast<std::size_t>(k - 1)] = n;
  v[0] = n - 1;
  v[static_cast<std::size_t>(n - 2)] = n - 2;
  return v;
}

int32_T row_size(std::size_t n) { return static_cast<int32_T>(n); }

double row_median(const std::vector<double> &x) {
  const int32_T size[2] = {1, row_size(x.size())};
  return b_median(x.data(), size);
}

// The library's mean of the two middle values and the long-double midpoint
// may differ in the last place; infinities and NaN must match exactly.
void expect_median(double expected, double actual, const char *what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
  } else if (std::isinf(expected)) {
    EXPECT_EQ(expected, actual) << what;
  } else {
    EXPECT_DOUBLE_EQ(expected, actual) << what;
  }
}

TEST(Median, MatchesSortBasedMedian) {
  for (const auto &shape : kShapes) {
    const auto x = make(shape.value, kLength);
    EXPECT_EQ(median(x.data()), reference::sorted_median(x)) << shape.name;
  }
}

TEST(Median, RowMedianMatchesSortBasedMedianForEveryLength) {
  for (const auto &shape : kShapes) {
    for (int n = 1; n <= 64; ++n) {
      const auto x = make(shape.value, n);
      expect_median(reference::sorted_median(x), row_median(x), shape.name);
    }
    for (int n : {1499, 1500, 1501}) {
      const auto x = make(shape.value, n);
      expect_median(reference::sorted_median(x), row_median(x), shape.name);
    }
  }
}

// median and b_median may select with another algorithm than the one the
// exported quickselect and vmedian use; their results must keep the
// same bits on every shape (signed zeros included), odd and even lengths.
TEST(Median, SameBitsAsTheExportedSelection) {
  const auto bits = [](double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  for (const auto &shape : kShapes) {
    for (const int n : {5, 6, 7, 8, 64, 65, 500, 1000, 1500, 1501}) {
      const auto v = make(shape.value, n);
      std::vector<double> copy = v;
      const int32_T size[2] = {1, n};
      const double selected = vmedian(copy.data(), size, n);
      EXPECT_EQ(bits(b_median(v.data(), size)), bits(selected)) << shape.name << ", n = " << n;
      if (n == kLength) {
        copy = v;
        double value = 0;
        int32_T a = 0, b = 0;
        quickselect(copy.data(), &value, &a, &b);
        EXPECT_EQ(bits(median(v.data())), bits(value)) << shape.name;
      }
    }
  }
}

TEST(Median, IdentityValuesInAnyOrder) {
  std::vector<double> x(kLength);
  for (int i = 0; i < kLength; ++i) x[static_cast<std::size_t>(i)] = (i * 601) % kLength;
  EXPECT_EQ(median(x.data()), 750.0) << "a permutation of 0..1500";
}

TEST(Median, InfinitiesAreOrdinaryValues) {
  std::vector<double> x(kLength, 3.0);
  for (int i = 0; i < 751; ++i) x[static_cast<std::size_t>(2 * i)] = kInf;
  EXPECT_EQ(median(x.data()), kInf) << "751 of 1501 values +Inf";
  x[0] = 3.0;
  EXPECT_EQ(median(x.data()), 3.0) << "750 of 1501 values +Inf";
}

TEST(Median, AnyNaNGivesNaN) {
  for (int at : {0, 750, 1500}) {
    auto x = make(kShapes[7].value, kLength);
    x[static_cast<std::size_t>(at)] = kNaN;
    EXPECT_TRUE(std::isnan(median(x.data()))) << "NaN at " << at;
  }
  for (int n : {1, 2, 3, 4, 5, 6, 7, 100}) {
    std::vector<double> x(static_cast<std::size_t>(n), 1.0);
    x.back() = kNaN;
    EXPECT_TRUE(std::isnan(row_median(x))) << "n = " << n;
  }
}

TEST(Median, KnownRowMedians) {
  struct Case {
    const char *name;
    std::vector<double> x;
    double expected;
  };
  const Case cases[] = {
      {"[7]", {7}, 7},
      {"[1 3]", {1, 3}, 2},
      {"[Inf Inf]", {kInf, kInf}, kInf},
      {"[-Inf Inf]", {-kInf, kInf}, kNaN},
      {"[1 Inf]", {1, kInf}, kInf},
      {"[3 1 2]", {3, 1, 2}, 2},
      {"[4 1 3 2]", {4, 1, 3, 2}, 2.5},
      {"[1..6]", {1, 2, 3, 4, 5, 6}, 3.5},
      {"[5 5 5 5 5 1]", {5, 5, 5, 5, 5, 1}, 5},
      {"huge finite pair", {1.7e308, 1.7e308}, 1.7e308},
      // Their difference overflows; the mean itself is representable.
      {"opposite huge pair", {-1.7e308, 1.7e308}, 0},
      {"opposite huge six", {-1.7e308, 1.7e308, -1.7e308, 1.7e308, -1.7e308, 1.7e308}, 0},
  };
  for (const auto &c : cases) {
    const double got = row_median(c.x);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.name;
    } else {
      EXPECT_EQ(got, c.expected) << c.name;
    }
  }
}

TEST(Median, CallerDataUnchanged) {
  for (const auto &shape : kShapes) {
    const auto original = make(shape.value, kLength);
    auto x = original;
    median(x.data());
    EXPECT_EQ(std::memcmp(x.data(), original.data(), sizeof(double) * x.size()), 0) << shape.name;
    for (int n : {6, 7, 1500}) {
      const auto row_original = make(shape.value, n);
      auto row = row_original;
      row_median(row);
      EXPECT_EQ(std::memcmp(row.data(), row_original.data(), sizeof(double) * row.size()), 0)
          << shape.name << " n = " << n;
    }
  }
}

TEST(Median, MatrixSizeTakesTheColumnCount) {
  // A 2 x 3 size copies six values and takes the median of the first three.
  const double x[6] = {9, 1, 5, 100, 100, 100};
  const int32_T size[2] = {2, 3};
  EXPECT_EQ(b_median(x, size), 5.0);
}

TEST(Median, EmptyOrOversizedInputsGiveNaNWithoutReading) {
  struct Case {
    const char *name;
    int32_T rows, columns;
  };
  const Case cases[] = {
      {"no columns", 1, 0}, {"no rows", 0, 5},     {"negative", 1, -3},
      {"too many", 1, 1502}, {"2 x 751", 2, 751},  {"product overflow", 65536, 65536},
  };
  for (const auto &c : cases) {
    const int32_T size[2] = {c.rows, c.columns};
    EXPECT_TRUE(std::isnan(b_median(nullptr, size))) << c.name;
  }
  const int32_T size[2] = {1, 0};
  EXPECT_TRUE(std::isnan(vmedian(nullptr, size, 0)));
  EXPECT_TRUE(std::isnan(vmedian(nullptr, size, 1502)));
}

// ---- Selection ---------------------------------------------------------------

// Checks the selection contract on v after selecting rank k of `original`.
void expect_selection_contract(const std::vector<double> &original, const std::vector<double> &v,
                               int32_T k, double value, int32_T a, int32_T b, const char *name) {
  auto sorted = original;
  std::sort(sorted.begin(), sorted.end());
  auto permuted = v;
  std::sort(permuted.begin(), permuted.end());
  ASSERT_EQ(permuted, sorted) << name << " k " << k << ": values were lost or invented";
  ASSERT_TRUE(a <= k && k <= b) << name << " k " << k << " a " << a << " b " << b;
  ASSERT_EQ(value, sorted[static_cast<std::size_t>(k - 1)]) << name << " k " << k;
  ASSERT_EQ(v[static_cast<std::size_t>(b - 1)], value) << name << " k " << k;
  for (int32_T r = a; r <= k; ++r) {
    ASSERT_EQ(sorted[static_cast<std::size_t>(r - 1)], value) << name << " k " << k << " rank " << r;
  }
  // Front positions hold the b - 1 smallest values: none above any behind.
  const auto front_end = v.begin() + (b - 1);
  if (b > 1) {
    ASSERT_LE(*std::max_element(v.begin(), front_end), *std::min_element(front_end, v.end()))
        << name << " k " << k;
  }
}

TEST(Selection, ContractHoldsForEveryRank) {
  for (const auto &shape : kShapes) {
    for (int n : {2, 3, 5, 6, 11, 26, 101}) {
      const auto original = make(shape.value, n);
      for (int32_T k = 1; k <= n; ++k) {
        auto v = original;
        double value = 0;
        int32_T a = -1, b = -1;
        b_quickselect(v.data(), k, n, &value, &a, &b);
        expect_selection_contract(original, v, k, value, a, b, shape.name);
      }
    }
  }
}

TEST(Selection, ContractHoldsOnFullLengthAtSpreadRanks) {
  for (const auto &shape : kShapes) {
    const auto original = make(shape.value, kLength);
    for (int32_T k : {1, 2, 375, 750, 751, 752, 1200, 1500, 1501}) {
      auto v = original;
      double value = 0;
      int32_T a = -1, b = -1;
      b_quickselect(v.data(), k, kLength, &value, &a, &b);
      expect_selection_contract(original, v, k, value, a, b, shape.name);
    }
    auto v = original;
    double value = 0;
    int32_T a = -1, b = -1;
    quickselect(v.data(), &value, &a, &b);
    expect_selection_contract(original, v, 751, value, a, b, shape.name);
  }
}

TEST(Selection, TracedResultsAndOrder) {
  struct Case {
    const char *name;
    std::vector<double> v;
    int32_T k;
    double value;
    int32_T a, b;
    std::vector<double> after;
  };
  const Case cases[] = {
      // A run of ties around the pivot ends the search after one partition.
      {"ties stop early", {5, 5, 5, 5, 5, 1}, 4, 5, 2, 6, {5, 5, 5, 1, 5, 5}},
      {"sorted", {1, 2, 3, 4, 5, 6, 7}, 4, 4, 4, 4, {1, 2, 3, 4, 5, 6, 7}},
      {"reversed", {7, 6, 5, 4, 3, 2, 1}, 4, 4, 4, 4, {1, 3, 2, 4, 6, 5, 7}},
      // Three partitions, the last range shrinking to the wanted position.
      {"digits of pi", {3, 1, 4, 1, 5, 9, 2, 6, 5}, 5, 4, 5, 5, {2, 1, 1, 3, 4, 5, 5, 6, 9}},
      {"single value", {8}, 1, 8, 1, 1, {8}},
  };
  for (const auto &c : cases) {
    auto v = c.v;
    double value = 0;
    int32_T a = -1, b = -1;
    b_quickselect(v.data(), c.k, row_size(v.size()), &value, &a, &b);
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(a, c.a) << c.name;
    EXPECT_EQ(b, c.b) << c.name;
    EXPECT_EQ(v, c.after) << c.name;
  }
}

TEST(Selection, CallsNamingNoValue) {
  struct Case {
    const char *name;
    int32_T k, vlen;
  };
  const Case cases[] = {{"rank beyond", 4, 3}, {"rank zero", 0, 3}, {"no values", 0, 0},
                        {"negative length", 1, -2}};
  for (const auto &c : cases) {
    std::vector<double> v = {3, 2, 1};
    double value = 0;
    int32_T a = -1, b = -1;
    b_quickselect(c.vlen > 0 ? v.data() : nullptr, c.k, c.vlen, &value, &a, &b);
    EXPECT_TRUE(std::isnan(value)) << c.name;
    EXPECT_EQ(a, 0) << c.name;
    EXPECT_EQ(b, 0) << c.name;
    EXPECT_EQ(v, (std::vector<double>{3, 2, 1})) << c.name;
  }
}

TEST(Selection, MedianOfMediansRescuesBadPivots) {
  for (int n : {12, 101, 1500, kLength}) {
    for (int32_T k : {n / 2, n / 2 + 1, 2}) {
      const auto original = median_of_three_killer(n, k);
      auto v = original;
      wsj::SelectionTrace trace;
      const wsj::Selection s = wsj::select_rank(v.data(), k, n, &trace);
      EXPECT_GT(trace.slow_pivots, 0) << "n " << n << " k " << k;
      expect_selection_contract(original, v, k, s.value, s.a, s.b, "killer");
    }
  }
  const auto x = median_of_three_killer(kLength, 751);
  EXPECT_EQ(median(x.data()), reference::sorted_median(x));
}

// Every group of one to five values drawn from {0, 1, 2}: the returned
// position holds the group's median (the middle of the first three for three
// or four values, the first position for one or two).
TEST(Selection, GroupMedianIndexOverAllSmallGroups) {
  for (int size = 1; size <= 5; ++size) {
    int combinations = 1;
    for (int i = 0; i < size; ++i) combinations *= 3;
    for (int code = 0; code < combinations; ++code) {
      double v[7] = {-9, 0, 0, 0, 0, 0, -9};  // guards around positions 2..6
      for (int i = 0, c = code; i < size; ++i, c /= 3) v[1 + i] = c % 3;
      const int32_T lo = 2, hi = lo + size - 1;
      const int32_T at = wsj::group_median_index(v, lo, hi);
      ASSERT_TRUE(at >= lo && at <= hi) << "size " << size << " code " << code;
      if (size <= 2) {
        EXPECT_EQ(at, lo);
        continue;
      }
      const int used = size == 5 ? 5 : 3;
      std::vector<double> group(v + 1, v + 1 + used);
      std::sort(group.begin(), group.end());
      EXPECT_EQ(v[at - 1], group[static_cast<std::size_t>(used / 2)])
          << "size " << size << " code " << code;
    }
  }
}

TEST(Selection, Sort3OrdersByStrictComparisons) {
  for (int code = 0; code < 27; ++code) {
    const double x[3] = {static_cast<double>(code % 3), static_cast<double>(code / 3 % 3),
                         static_cast<double>(code / 9)};
    int32_T j[3] = {0, 0, 0};
    sort3(10, x[0], 20, x[1], 30, x[2], &j[0], &j[1], &j[2]);
    std::vector<int32_T> positions(j, j + 3);
    std::sort(positions.begin(), positions.end());
    ASSERT_EQ(positions, (std::vector<int32_T>{10, 20, 30})) << code;
    const auto at = [&](int32_T p) { return x[p / 10 - 1]; };
    EXPECT_LE(at(j[0]), at(j[1])) << code;
    EXPECT_LE(at(j[1]), at(j[2])) << code;
  }
  // Ties resolve by the table: all equal comes out last to first.
  int32_T j1 = 0, j2 = 0, j3 = 0;
  sort3(1, 4.0, 2, 4.0, 3, 4.0, &j1, &j2, &j3);
  EXPECT_EQ((std::vector<int32_T>{j1, j2, j3}), (std::vector<int32_T>{3, 2, 1}));
  sort3(1, 1.0, 2, 4.0, 3, 4.0, &j1, &j2, &j3);
  EXPECT_EQ((std::vector<int32_T>{j1, j2, j3}), (std::vector<int32_T>{1, 3, 2}));
  sort3(1, 4.0, 2, 4.0, 3, 9.0, &j1, &j2, &j3);
  EXPECT_EQ((std::vector<int32_T>{j1, j2, j3}), (std::vector<int32_T>{2, 1, 3}));
}

}  // namespace
