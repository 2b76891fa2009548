// Probes of the robust statistics: medians, histogram edges and counts,
// standard deviation.
#include <cmath>
#include <vector>

#include "fingerprint.h"
#include "wavelet_smooth_jni/blocks.h"

WSJ_FINGERPRINT(median) {
  for (std::uint64_t seed = 40; seed < 44; ++seed) {
    auto x = fingerprint::uniform(fingerprint::kSamples, seed);
    hash.value(median(x.data()));
    // Dropping the signs of the same samples gives a second input with another order.
    for (auto &v : x) v = std::fabs(v);
    hash.value(median(x.data()));
  }
}

WSJ_FINGERPRINT(b_median) {
  const auto x = fingerprint::uniform(fingerprint::kSamples, 45);
  // Each length takes the first n samples of the same x as a 1-by-n row. Odd lengths have one
  // middle sample, even ones two: 375 has the 188th, 376 the 188th and 189th.
  for (int32_T n : {1, 2, 3, 4, 5, 6, 7, 8, 100, 375, 376, 751, 1000, 1500, fingerprint::kSamples}) {
    const int32_T size[2] = {1, n};
    hash.value(b_median(x.data(), size));
  }
}

// Counts and edges of both binning rules and the nearly-constant case.
WSJ_FINGERPRINT(histcounts) {
  std::vector<std::vector<double>> inputs;
  for (std::uint64_t seed = 46; seed < 49; ++seed) inputs.push_back(fingerprint::uniform(fingerprint::kSamples, seed));
  auto spectrum = fingerprint::uniform(fingerprint::kSamples, 49);
  for (std::size_t k = 0; k < spectrum.size(); ++k) {
    const double t = (static_cast<double>(k) - 600.0) / 40.0;
    // Before noise and scaling, a bell of height 4 on a level of 1: at k = 600 t is 0 and the sum
    // 5, at k = 640 t is 1 and the sum about 3.43.
    spectrum[k] = (1.0 + 0.05 * spectrum[k] + 4.0 * std::exp(-0.5 * t * t)) / static_cast<double>(fingerprint::kSamples);
  }
  inputs.push_back(spectrum);
  std::vector<double> integers(fingerprint::kSamples), tenths(fingerprint::kSamples), constant(fingerprint::kSamples, 0.25);
  for (int k = 0; k < fingerprint::kSamples; ++k) {
    // Whole numbers from -10 to 26 with many ties: k = 36 gives 26 and k = 37 starts again at -10.
    integers[static_cast<std::size_t>(k)] = k % 37 - 10;
    tenths[static_cast<std::size_t>(k)] = k / 1500.0;
  }
  inputs.push_back(integers);
  inputs.push_back(tenths);
  inputs.push_back(constant);
  for (const auto &x : inputs) {
    DynArray_real_T *counts = nullptr;
    DynArray_real_T *edges = nullptr;
    emxInit_real_T(&counts, 2);
    emxInit_real_T(&edges, 2);
    histcounts(x.data(), counts, edges);
    hash.values(counts->size, 2);
    // The number of bins follows from the data, so the length is read from size[1] after
    // histcounts has set it.
    hash.values(counts->data, static_cast<std::size_t>(counts->size[1]));
    hash.values(edges->size, 2);
    hash.values(edges->data, static_cast<std::size_t>(edges->size[1]));
    emxFree_real_T(&counts);
    emxFree_real_T(&edges);
  }
  for (double v : fingerprint::uniform(256, 50)) hash.value(eps(v * 1e10));
}

WSJ_FINGERPRINT(b_std) {
  std::vector<double> numbers(fingerprint::kSamples);
  // The numbers 1 to n have the sample standard deviation sqrt(n(n + 1) / 12), for example 1 for n
  // = 3.
  for (int k = 0; k < fingerprint::kSamples; ++k) numbers[static_cast<std::size_t>(k)] = k + 1.0;
  hash.value(b_std(numbers.data()));
  for (std::uint64_t seed = 51; seed < 54; ++seed) {
    auto x = fingerprint::uniform(fingerprint::kSamples, seed);
    hash.value(b_std(x.data()));
    hash.value(combineVectorElements(x.data()));
    hash.value(xnrm2(x.data()));
    for (auto &v : x) v = v * 1e-3 + 1e-4;
    hash.value(b_std(x.data()));
  }
}
