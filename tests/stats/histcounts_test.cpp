#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "reference.h"
#include "stats/histogram.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"

namespace {

constexpr int kLength = RAMAN_DENOISE_SAMPLES;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwo52 = 4503599627370496.0;

struct Histogram {
  std::vector<double> counts;
  std::vector<double> edges;
  int32_T edge_capacity;
};

// Runs histcounts with freshly created outputs, checks their shapes and
// returns copies of them.
Histogram histogram_of(const std::vector<double> &x) {
  DynArray_real_T *counts = nullptr;
  DynArray_real_T *edges = nullptr;
  emxInit_real_T(&counts, 2);
  emxInit_real_T(&edges, 2);
  histcounts(x.data(), counts, edges);
  EXPECT_EQ(counts->size[0], 1);
  EXPECT_EQ(edges->size[0], 1);
  EXPECT_EQ(edges->size[1], counts->size[1] + 1);
  EXPECT_GE(counts->size[1], 1);
  Histogram h{std::vector<double>(counts->data, counts->data + counts->size[1]),
              std::vector<double>(edges->data, edges->data + edges->size[1]), edges->capacity};
  emxFree_real_T(&counts);
  emxFree_real_T(&edges);
  return h;
}

std::vector<double> make(const std::function<double(int)> &value) {
  std::vector<double> x(kLength);
  for (int k = 0; k < kLength; ++k) x[static_cast<std::size_t>(k)] = value(k);
  return x;
}

std::vector<double> arithmetic_edges(double first, double step, int count) {
  std::vector<double> e(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) e[static_cast<std::size_t>(k)] = first + step * k;
  return e;
}

std::vector<double> repeated(std::initializer_list<std::pair<double, int>> runs) {
  std::vector<double> v;
  for (const auto &[value, times] : runs) v.insert(v.end(), static_cast<std::size_t>(times), value);
  return v;
}

// Bit equality, so that a last-place difference in an edge is caught.
void expect_same_bits(const std::vector<double> &expected, const std::vector<double> &actual,
                      const char *what, const char *name) {
  ASSERT_EQ(expected.size(), actual.size()) << what << ": " << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::memcmp(&expected[i], &actual[i], sizeof(double)), 0)
        << what << " " << i << ": " << name << " expected " << expected[i] << " got "
        << actual[i];
  }
}

TEST(Histcounts, KnownBinnings) {
  struct Case {
    const char *name;
    std::vector<double> x;
    std::vector<double> edges;
    std::vector<double> counts;
  };
  auto k_mod = [](int m) { return make([m](int k) { return k % m; }); };
  auto nan_among_integers = k_mod(51);
  nan_among_integers[7] = kNaN;
  std::vector<double> k_over_1500_edges = arithmetic_edges(0.0, 0.1, 10);
  k_over_1500_edges.push_back(1.0);
  const Case cases[] = {
      {"all NaN", make([](int) { return kNaN; }), {0, 1}, {0}},
      {"all infinite", make([](int k) { return k % 2 ? kInf : -kInf; }), {0, 1}, {0}},
      {"all zero", make([](int) { return 0.0; }), {-0.5, 0.5}, {1501}},
      {"all 0.25", make([](int) { return 0.25; }), {0, 0.5}, {1501}},
      {"k mod 51: one bin per integer", k_mod(51), arithmetic_edges(-0.5, 1.0, 52),
       repeated({{30, 22}, {29, 29}})},
      {"NaN among integers", nan_among_integers, arithmetic_edges(-0.5, 1.0, 52),
       repeated({{30, 7}, {29, 1}, {30, 14}, {29, 29}})},
      // Samples 5, 10, ... sit on interior edges and count to the right.
      {"k mod 52: Scott width 5", k_mod(52), arithmetic_edges(0.0, 5.0, 12),
       repeated({{145, 9}, {140, 1}, {56, 1}})},
      // Edges are 0.1 * k (edge 3 one unit above the double nearest 0.3),
      // so the sample 0.3 falls below edge 3.
      {"k / 1500: Scott width 0.1", make([](int k) { return k / 1500.0; }), k_over_1500_edges,
       {150, 150, 151, 149, 150, 151, 150, 149, 150, 151}},
      {"one negative integer", make([](int) { return -3.0; }), {-3.5, -2.5}, {1501}},
  };
  for (const auto &c : cases) {
    const Histogram h = histogram_of(c.x);
    expect_same_bits(c.edges, h.edges, "edge", c.name);
    EXPECT_EQ(h.counts, c.counts) << c.name;
  }
  EXPECT_EQ(0.1 * 3, 0.30000000000000004);
}

TEST(Histcounts, InfinityRulesOutTheIntegerRule) {
  auto x = make([](int k) { return k % 51; });
  x[7] = kInf;
  const Histogram h = histogram_of(x);
  EXPECT_NE(h.edges.front(), -0.5) << "Scott's rule, not one bin per integer";
  EXPECT_EQ(h.counts, reference::bin_counts(x, h.edges));
  double total = 0;
  for (double c : h.counts) total += c;
  EXPECT_EQ(total, 1500.0) << "the infinite sample is not counted";
}

TEST(Histcounts, SampleOnInteriorEdgeCountsToTheRight) {
  // Width-5 bins from 0; a single extra sample exactly on edge 10.
  auto x = make([](int k) { return k % 52; });
  const Histogram before = histogram_of(x);
  x[51] = 10.0;  // was 51, in the last bin
  const Histogram after = histogram_of(x);
  ASSERT_EQ(after.edges, before.edges);
  EXPECT_EQ(after.counts[2], before.counts[2] + 1) << "bin [10, 15)";
  EXPECT_EQ(after.counts[1], before.counts[1]) << "bin [5, 10)";
}

// Every finite sample is counted once, in the bin whose half-open interval
// holds it (the last bin closed), on inputs of many scales and offsets.
TEST(Histcounts, CountsMatchDirectCountOverReturnedEdges) {
  struct Case {
    const char *name;
    std::function<double(reference::Random &, int)> value;
  };
  const Case cases[] = {
      {"unit uniform", [](reference::Random &r, int) { return r.uniform(0.0, 1.0); }},
      {"signed small", [](reference::Random &r, int) { return r.uniform(-1e-3, 1e-3); }},
      // Unit-area spectrum: background near 1/1501 with a few peaks.
      {"normalised spectrum",
       [](reference::Random &r, int k) {
         const double peak = std::exp(-0.5 * std::pow((k - 400) / 12.0, 2.0)) +
                             0.6 * std::exp(-0.5 * std::pow((k - 1100) / 30.0, 2.0));
         return 1e-4 + 9e-4 * peak + r.uniform(0.0, 5e-5);
       }},
      {"large offset", [](reference::Random &r, int) { return 1e6 + r.uniform(0.0, 1e-3); }},
      {"tiny", [](reference::Random &r, int) { return r.uniform(-1e-300, 1e-300); }},
      {"huge", [](reference::Random &r, int) { return r.uniform(-1e300, 1e300); }},
      {"integers 0..50", [](reference::Random &r, int) { return std::floor(r.uniform(0.0, 51.0)); }},
      {"integers -70..-11", [](reference::Random &r, int) { return std::floor(r.uniform(-70, -10)); }},
      {"near 2^51", [](reference::Random &r, int) { return 0x1p51 + std::floor(r.uniform(0, 40)); }},
      {"with NaN and Inf",
       [](reference::Random &r, int k) {
         return k % 97 == 0 ? kNaN : k % 89 == 0 ? -kInf : k % 83 == 0 ? kInf : r.uniform(2, 3);
       }},
      {"heavy tail", [](reference::Random &r, int) { return std::pow(r.uniform(1e-6, 1.0), -3.0); }},
      {"two clusters",
       [](reference::Random &r, int k) { return (k % 2 ? 5.0 : -5.0) + r.uniform(0.0, 1e-9); }},
      {"near the largest double",
       [](reference::Random &r, int k) { return (k % 2 ? 1.7e308 : -1.7e308) * r.uniform(0.5, 1.0); }},
  };
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    for (const auto &c : cases) {
      reference::Random rng(seed);
      std::vector<double> x(kLength);
      int finite = 0;
      for (int k = 0; k < kLength; ++k) {
        x[static_cast<std::size_t>(k)] = c.value(rng, k);
        finite += std::isfinite(x[static_cast<std::size_t>(k)]) ? 1 : 0;
      }
      const Histogram h = histogram_of(x);
      for (std::size_t i = 1; i < h.edges.size(); ++i) {
        ASSERT_LE(h.edges[i - 1], h.edges[i]) << c.name << " edge " << i;
      }
      EXPECT_EQ(h.counts, reference::bin_counts(x, h.edges)) << c.name << " seed " << seed;
      double total = 0;
      for (double count : h.counts) total += count;
      EXPECT_EQ(total, finite) << c.name << " seed " << seed;
      EXPECT_LE(h.counts.size(), 1501u) << c.name;
    }
  }
}

// Data all at -2^52: the first half-integer edge rounds onto -2^52 and the
// integer rule yields a single edge; one bin [min, max] holds the samples.
TEST(Histcounts, IntegerDataAtMinusTwoToThe52) {
  struct Case {
    const char *name;
    std::vector<double> x;
    std::vector<double> edges;
    std::vector<double> counts;
  };
  auto with_nan = make([](int) { return -kTwo52; });
  with_nan[3] = kNaN;
  const Case cases[] = {
      {"all -2^52", make([](int) { return -kTwo52; }), {-kTwo52, -kTwo52}, {1501}},
      {"-2^52 and NaN", with_nan, {-kTwo52, -kTwo52}, {1500}},
      // One apart: the sequence has two elements, the integer rule stands.
      {"-2^52 and -2^52 + 1", make([](int k) { return -kTwo52 + k % 2; }),
       {-kTwo52, -kTwo52 + 1}, {1501}},
  };
  for (const auto &c : cases) {
    const Histogram h = histogram_of(c.x);
    expect_same_bits(c.edges, h.edges, "edge", c.name);
    EXPECT_EQ(h.counts, c.counts) << c.name;
  }
}

// Magnitudes near the largest double: sums and squares overflow, yet the
// edges stay finite and few, and every finite sample is counted.
TEST(Histcounts, OverflowingDataStayBounded) {
  struct Case {
    const char *name;
    std::vector<double> x;
  };
  const Case cases[] = {
      {"both extremes", make([](int k) { return k % 2 ? 1.7976931348623157e308 : -1.7976931348623157e308; })},
      {"one sign, sum overflows", make([](int k) { return 1e308 + k * 1e292; })},
      {"constant huge", make([](int) { return 1.5e308; })},
      {"constant huge negative", make([](int) { return -1.7e308; })},
      {"extremes among zeros", make([](int k) { return k == 0 ? -1.7e308 : k == 1 ? 1.7e308 : 0.0; })},
  };
  for (const auto &c : cases) {
    const Histogram h = histogram_of(c.x);
    EXPECT_LE(h.edges.size(), 300u) << c.name;
    EXPECT_LE(h.edge_capacity, 512) << c.name;
    for (double e : h.edges) EXPECT_TRUE(std::isfinite(e)) << c.name;
    double total = 0;
    for (double count : h.counts) total += count;
    EXPECT_EQ(total, 1501.0) << c.name;
    EXPECT_EQ(h.counts, reference::bin_counts(c.x, h.edges)) << c.name;
  }
  // Constant data beyond half the largest double: the half-integer edges
  // would overflow, so the bin is [min, max].
  const Histogram constant = histogram_of(make([](int) { return 1.5e308; }));
  EXPECT_EQ(constant.edges, (std::vector<double>{1.5e308, 1.5e308}));
}

// Layouts no sample set of 1501 reaches, but overflowing arithmetic could:
// more bins than the bound (or a NaN count) or non-finite outer edges give
// the single bin [min, max] and a small allocation.
TEST(Histcounts, UnboundedLayoutsFallBackToOneBin) {
  struct Case {
    const char *name;
    wsj::BinLayout layout;
  };
  const Case cases[] = {
      {"2^40 bins", {0.0, 1.0, 0x1p-40, 0x1p40}},
      {"beyond 32 bits", {-1e300, 1e300, 1e283, 2e17}},
      {"infinite count", {0.0, 1.0, 0.0, kInf}},
      {"NaN count", {0.0, 1.0, kNaN, kNaN}},
      {"one above the bound", {0.0, 65537.0, 1.0, wsj::kMaxHistogramBins + 1.0}},
      {"infinite right edge", {0.0, kInf, 1.0, 1.0}},
      {"NaN left edge", {kNaN, 1.0, 1.0, 1.0}},
  };
  const wsj::FiniteRange range = {-2.0, 3.0, 1501};
  for (const auto &c : cases) {
    DynArray_real_T *edges = nullptr;
    emxInit_real_T(&edges, 2);
    wsj::layout_edges(c.layout, range, edges);
    EXPECT_EQ(edges->size[1], 2) << c.name;
    EXPECT_LE(edges->capacity, 16) << c.name;
    EXPECT_EQ(edges->data[0], -2.0) << c.name;
    EXPECT_EQ(edges->data[1], 3.0) << c.name;
    emxFree_real_T(&edges);
  }
  // The bound itself is still laid out.
  DynArray_real_T *edges = nullptr;
  emxInit_real_T(&edges, 2);
  wsj::layout_edges({0.0, 65536.0, 1.0, wsj::kMaxHistogramBins}, range, edges);
  EXPECT_EQ(edges->size[1], wsj::kMaxHistogramBins + 1);
  EXPECT_EQ(edges->data[12345], 12345.0);
  emxFree_real_T(&edges);
}

// Infinite width: edges spaced from L to R; across zero with a huge end the
// two ends' shares are stepped separately so nothing overflows.
TEST(Histcounts, LinearEdgesForAnInfiniteWidth) {
  const wsj::FiniteRange range = {-1.7e308, 1.7e308, 2};
  DynArray_real_T *edges = nullptr;
  emxInit_real_T(&edges, 2);
  wsj::layout_edges({-1.6e308, 1.6e308, kInf, 4.0}, range, edges);
  ASSERT_EQ(edges->size[1], 5);
  const double expected[5] = {-1.6e308, (-1.6e308 + (1.6e308 / 4) * 1) - (-1.6e308 / 4) * 1,
                              (-1.6e308 + (1.6e308 / 4) * 2) - (-1.6e308 / 4) * 2,
                              (-1.6e308 + (1.6e308 / 4) * 3) - (-1.6e308 / 4) * 3, 1.6e308};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(edges->data[k], expected[k]) << k;
    EXPECT_TRUE(std::isfinite(edges->data[k])) << k;
  }
  wsj::layout_edges({1.0, 9.0, kInf, 4.0}, range, edges);
  EXPECT_EQ(std::vector<double>(edges->data, edges->data + 5),
            (std::vector<double>{1.0, 3.0, 5.0, 7.0, 9.0}));
  emxFree_real_T(&edges);
}

TEST(Histcounts, EvenlySpacedSequence) {
  struct Case {
    const char *name;
    double first, step, last;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"half-integers", -0.5, 1.0, 3.5, {-0.5, 0.5, 1.5, 2.5, 3.5}},
      {"even count", -0.5, 1.0, 2.5, {-0.5, 0.5, 1.5, 2.5}},
      {"one bin", 6.5, 1.0, 7.5, {6.5, 7.5}},
      // A whole first element: first + step * k, count floor((last-first)/step) + 1.
      {"whole first", 2.0, 1.0, 4.5, {2.0, 3.0, 4.0}},
      {"whole first, single", -kTwo52, 1.0, -kTwo52 + 0.5, {-kTwo52}},
      // The candidate end overshoots last by more than the tolerance.
      {"overshoot", 0.5, 1.0, 2.2, {0.5, 1.5}},
      {"short of last", 0.5, 1.0, 2.9, {0.5, 1.5, 2.5}},
      // The candidate end 0.5 + 0.1 * 7 is one unit above 1.2, within the
      // tolerance: the sequence ends exactly at last, filled from both ends.
      {"snapped end", 0.5, 0.1, 1.2,
       {0.5, 0.5 + 1 * 0.1, 0.5 + 2 * 0.1, 0.5 + 3 * 0.1, 1.2 - 3 * 0.1, 1.2 - 2 * 0.1,
        1.2 - 1 * 0.1, 1.2}},
      {"odd count, middle from both ends", 0.5, 0.1, 1.1,
       {0.5, 0.5 + 1 * 0.1, 0.5 + 2 * 0.1, (0.5 + 1.1) * 0.5, 1.1 - 2 * 0.1, 1.1 - 1 * 0.1, 1.1}},
  };
  for (const auto &c : cases) {
    DynArray_real_T *edges = nullptr;
    emxInit_real_T(&edges, 2);
    wsj::evenly_spaced(c.first, c.step, c.last, edges);
    expect_same_bits(c.expected, std::vector<double>(edges->data, edges->data + edges->size[1]),
                     "element", c.name);
    emxFree_real_T(&edges);
  }
}

TEST(Histcounts, OutputsAreResizedInPlace) {
  // Outputs that already hold a larger histogram are resized, not leaked.
  DynArray_real_T *counts = nullptr;
  DynArray_real_T *edges = nullptr;
  emxInit_real_T(&counts, 2);
  emxInit_real_T(&edges, 2);
  const auto many = make([](int k) { return k % 51; });
  const auto one = make([](int) { return 4.0; });
  histcounts(many.data(), counts, edges);
  EXPECT_EQ(counts->size[1], 51);
  histcounts(one.data(), counts, edges);
  EXPECT_EQ(counts->size[1], 1);
  EXPECT_EQ(counts->data[0], 1501.0);
  EXPECT_EQ(edges->data[0], 3.5);
  EXPECT_EQ(edges->data[1], 4.5);
  emxFree_real_T(&counts);
  emxFree_real_T(&edges);
}

TEST(Eps, SpacingOfDoubles) {
  struct Case {
    const char *name;
    double x, expected;
  };
  const Case cases[] = {
      {"one", 1.0, 0x1p-52},
      {"minus one", -1.0, 0x1p-52},
      {"just below one", 0.75, 0x1p-53},
      {"two", 2.0, 0x1p-51},
      {"zero", 0.0, 0x1p-1074},
      {"smallest normal", 0x1p-1022, 0x1p-1074},
      {"above smallest normal", 0x1.0000000000001p-1022, 0x1p-1074},
      {"subnormal", 0x1p-1060, 0x1p-1074},
      {"largest", 1.7976931348623157e308, 0x1p971},
      {"2^52", kTwo52, 1.0},
      {"spectrum scale", 1.0 / 1501.0, 0x1p-63},
  };
  for (const auto &c : cases) EXPECT_EQ(eps(c.x), c.expected) << c.name;
  EXPECT_TRUE(std::isnan(eps(kInf)));
  EXPECT_TRUE(std::isnan(eps(-kInf)));
  EXPECT_TRUE(std::isnan(eps(kNaN)));
  reference::Random rng(5);
  for (int i = 0; i < 1000; ++i) {
    const double x = std::ldexp(rng.uniform(0.5, 1.0), static_cast<int>(rng.uniform(-1000, 1000)));
    ASSERT_EQ(eps(x), std::nextafter(x, kInf) - x) << x;
  }
}

}  // namespace
