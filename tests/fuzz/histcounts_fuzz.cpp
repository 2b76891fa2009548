// histcounts on any 1501 samples, into fresh arrays and into arrays that a
// previous call sized.
//
// Oracles: the shapes (1 x nbins counts, 1 x nbins + 1 edges, at most 65536
// bins); finite, non-decreasing edges; every finite sample counted once; and
// each bin's count equal to an independent count by binary search (bins
// half-open, the last one closed).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/stats.h"

namespace {

constexpr std::size_t kSamples = RAMAN_DENOISE_SAMPLES;
constexpr int32_T kMostBins = 65536;

// Bin of v among the edges, counted from 0: edges[b] <= v < edges[b + 1],
// v == edges.back() in the last bin.
std::size_t bin_of(const std::vector<double> &edges, double v) {
  if (v == edges.back()) return edges.size() - 2;
  const auto above = std::upper_bound(edges.begin(), edges.end(), v);
  return static_cast<std::size_t>(above - edges.begin()) - 1;
}

void check_histogram(const std::vector<double> &x, const DynArray_real_T *counts,
                     const DynArray_real_T *edges) {
  FUZZ_CHECK(counts->size[0] == 1 && edges->size[0] == 1, "counts and edges are rows");
  const int32_T bins = counts->size[1];
  FUZZ_CHECK(bins >= 1 && bins <= kMostBins, "1 to 65536 bins");
  FUZZ_CHECK(edges->size[1] == bins + 1, "one edge more than bins");

  const std::vector<double> edge(edges->data, edges->data + bins + 1);
  for (std::size_t k = 0; k < edge.size(); ++k) {
    FUZZ_CHECK(std::isfinite(edge[k]), "finite edges");
    FUZZ_CHECK(k == 0 || edge[k - 1] <= edge[k], "non-decreasing edges");
  }

  std::vector<double> expected(static_cast<std::size_t>(bins), 0.0);
  for (const double v : x) {
    if (!std::isfinite(v)) continue;
    FUZZ_CHECK(edge.front() <= v && v <= edge.back(), "every finite sample within the edges");
    expected[bin_of(edge, v)] += 1.0;
  }
  for (int32_T k = 0; k < bins; ++k) {
    FUZZ_CHECK(counts->data[k] == expected[static_cast<std::size_t>(k)],
               "each count equals an independent count");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const auto first_kind = fuzz::value_kind(data);
  const auto second_kind = fuzz::value_kind(data);
  const std::vector<double> first = fuzz::values(data, first_kind, kSamples);
  const std::vector<double> second = fuzz::values(data, second_kind, kSamples);

  DynArray_real_T *counts = nullptr;
  DynArray_real_T *edges = nullptr;
  emxInit_real_T(&counts, 2);
  emxInit_real_T(&edges, 2);
  histcounts(first.data(), counts, edges);
  check_histogram(first, counts, edges);
  histcounts(second.data(), counts, edges);  // the arrays keep their blocks
  check_histogram(second, counts, edges);
  emxFree_real_T(&counts);
  emxFree_real_T(&edges);
  return 0;
}
