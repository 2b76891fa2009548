// Helpers shared by the wavelet tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "wavelet_smooth_jni.h"

namespace wavelet_test {

// Largest |a[i] - b[i]| over the common length.
template <typename A, typename B>
long double max_difference(const A &a, const B &b) {
  long double worst = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    worst =
        std::max(worst, std::fabs(static_cast<long double>(a[i]) - static_cast<long double>(b[i])));
  }
  return worst;
}

template <typename A>
long double max_magnitude(const A &a) {
  long double largest = 0;
  for (const auto value : a)
    largest = std::max(largest, std::fabs(static_cast<long double>(value)));
  return largest;
}

// Largest difference relative to the largest magnitude of the reference b.
template <typename A, typename B>
long double relative_difference(const A &a, const B &b) {
  return max_difference(a, b) / max_magnitude(b);
}

// Sums of the stored filter taps: sum(g) ~ 1, sum(h) ~ -8e-13 (not 0).
inline long double tap_sum(const double *taps) {
  long double sum = 0;
  for (int l = 0; l < 8; ++l) sum += taps[l];
  return sum;
}

// A non-owning rows x columns record over a vector, as the library's callers
// hand their storage over.
struct WrappedMatrix {
  WrappedMatrix(std::vector<double> &values, int rows, int columns)
      : size{rows, columns},
        record{values.data(), size, static_cast<int32_T>(values.size()), 2, false} {}
  WrappedMatrix(const WrappedMatrix &) = delete;
  int32_T size[2];
  DynArray_real_T record;
};

}  // namespace wavelet_test
