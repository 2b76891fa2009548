// Helpers shared by the wavelet tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "fft/length_plan.h"
#include "wavelet_smooth_jni/blocks.h"

namespace wavelet_test {

inline constexpr long double kEps = std::numeric_limits<double>::epsilon();
inline constexpr int32_T kSpectrum = RAMAN_DENOISE_SAMPLES;

// ---- Tolerances -------------------------------------------------------------
// Every transform here runs through the spectra (Fourier transforms of
// radix-2 length M: n itself or the Bluestein length), so its errors follow
// the Fourier transforms' model (tests/fft): each forward or inverse
// transform of n points rounds its outputs by up to eps log2(2M) of the
// largest input magnitude, with a factor 4 for other inputs and platforms.
inline long double transform_rounding(int32_T n) {
  return 4 * kEps * std::log2(2.0L * wsj::radix2_length_of(n));
}

// A `levels`-level analysis or synthesis of n points, relative to the
// largest input magnitude: one transform of the signal, per level a product
// with a filter spectrum (which carries its own transform's rounding) and an
// inverse transform, and the last inverse transform: 2 levels + 2
// transforms' worth of rounding at most.
inline long double cascade_tolerance(int32_T n, int levels) {
  return (2 * levels + 2) * transform_rounding(n);
}

// The stored filters are orthonormal only to about 1e-13: with the
// autocorrelation defect d[k] = sum_l g[l] g[l+k] + h[l] h[l+k] - delta[k],
// one level of analysis and synthesis convolves its input with delta + d.
// The sum of |d[k]|, exactly from the stored taps.
inline long double filter_defect() {
  long double defect = 0;
  for (int k = -7; k <= 7; ++k) {
    long double d = k == 0 ? -1.0L : 0.0L;
    for (int l = std::max(0, -k); l < std::min(8, 8 - k); ++l) {
      d += static_cast<long double>(dv0[l]) * dv0[l + k] + static_cast<long double>(dv1[l]) * dv1[l + k];
    }
    defect += std::fabs(d);
  }
  return defect;
}

// Analysis then synthesis over `levels` levels, relative to the largest
// input magnitude: the levels' kernels delta + d compose to one whose
// distance from delta is at most (1 + sum |d|)^levels - 1 in the 1-norm
// (which bounds the largest output error), plus the rounding of both
// cascades.  Also bounds the energy gained or lost by the analysis alone.
inline long double round_trip_tolerance(int32_T n, int levels) {
  return std::pow(1.0L + filter_defect(), levels) - 1.0L + 2 * cascade_tolerance(n, levels);
}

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
