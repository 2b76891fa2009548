// Probes of the Savitzky-Golay column filter.
#include <vector>

#include "fingerprint.h"
#include "wavelet_smooth_jni/blocks.h"

WSJ_FINGERPRINT(SavitzkyGolayFilterColumns) {
  for (std::uint64_t seed : {51, 52}) {
    const auto x = fingerprint::uniform(fingerprint::kSamples, seed);
    std::vector<double> y(fingerprint::kSamples);
    int32_T size[2];
    SavitzkyGolayFilterColumns(x.data(), y.data(), size);
    hash.values(y.data(), y.size());
    hash.values(size, 2);
  }
  // With every sample equal to 1, the products in a linear filter are the weights themselves, so
  // the output exposes how their sums round, at the ends as well as in the middle.
  std::vector<double> ones(fingerprint::kSamples, 1.0), y(fingerprint::kSamples);
  int32_T size[2];
  SavitzkyGolayFilterColumns(ones.data(), y.data(), size);
  hash.values(y.data(), y.size());
}

WSJ_FINGERPRINT(filter_fir) {
  const auto x = fingerprint::uniform(fingerprint::kSamples, 53);
  std::vector<double> y(fingerprint::kSamples);
  int32_T size[2];
  // The reported size is not hashed here; only the samples count.
  filter(x.data(), y.data(), size);
  hash.values(y.data(), y.size());
}

WSJ_FINGERPRINT(permute_ipermute) {
  const auto x = fingerprint::uniform(fingerprint::kSamples, 54);
  std::vector<double> column(fingerprint::kSamples);
  int32_T column_size[2];
  permute(x.data(), column.data(), column_size);
  DynArray_real_T *row = nullptr;
  emxInit_real_T(&row, 2);
  // The order is one-based and swaps the two dimensions, which is its own inverse. ipermute takes
  // both the data and the size that permute returned, so an error in either shows up in row.
  const int32_T order[2] = {2, 1};
  ipermute(column.data(), column_size, order, row);
  hash.values(row->size, 2);
  hash.values(row->data, fingerprint::kSamples);
  emxFree_real_T(&row);
}
