// Test-side helpers for the Fourier transforms: owned dynamic arrays,
// conversions and error measures against the long-double reference.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni.h"

namespace fft_test {

// A dynamic array owned by the test, destroyed with it.
struct RealArray {
  DynArray_real_T *a = nullptr;
  explicit RealArray(int32_T dims = 2) { emxInit_real_T(&a, dims); }
  RealArray(const std::vector<double> &values, bool row) {
    emxInit_real_T(&a, 2);
    const auto n = static_cast<int32_T>(values.size());
    a->size[0] = row ? 1 : n;
    a->size[1] = row ? n : 1;
    emxEnsureCapacity_real_T(a, 0);
    std::copy(values.begin(), values.end(), a->data);
  }
  ~RealArray() { emxFree_real_T(&a); }
  RealArray(const RealArray &) = delete;
  RealArray &operator=(const RealArray &) = delete;
  int32_T numel() const {
    int32_T n = 1;
    for (int32_T d = 0; d < a->numDims; ++d) n *= a->size[d];
    return n;
  }
  std::vector<double> values() const { return {a->data, a->data + numel()}; }
};

struct ComplexArray {
  DynArray_creal_T *a = nullptr;
  explicit ComplexArray(int32_T dims = 1) { emxInit_creal_T1(&a, dims); }
  ComplexArray(const std::vector<creal_T> &values, bool row) {
    emxInit_creal_T(&a, row ? 2 : 1);
    const auto n = static_cast<int32_T>(values.size());
    a->size[0] = row ? 1 : n;
    if (row) a->size[1] = n;
    emxEnsureCapacity_creal_T(a, 0);
    std::copy(values.begin(), values.end(), a->data);
  }
  ~ComplexArray() { emxFree_creal_T(&a); }
  ComplexArray(const ComplexArray &) = delete;
  ComplexArray &operator=(const ComplexArray &) = delete;
  int32_T numel() const {
    int32_T n = 1;
    for (int32_T d = 0; d < a->numDims; ++d) n *= a->size[d];
    return n;
  }
  std::vector<creal_T> values() const { return {a->data, a->data + numel()}; }
};

inline std::vector<creal_T> random_complex(std::size_t n, std::uint64_t seed) {
  reference::Random random(seed);
  std::vector<creal_T> v(n);
  for (auto &z : v) {
    z.re = random.uniform();
    z.im = random.uniform();
  }
  return v;
}

inline std::vector<reference::ComplexL> widen(const std::vector<creal_T> &v) {
  std::vector<reference::ComplexL> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = {v[i].re, v[i].im};
  return out;
}

// Largest componentwise absolute difference.
inline double max_error(const creal_T *got, const std::vector<reference::ComplexL> &want) {
  long double worst = 0.0L;
  for (std::size_t i = 0; i < want.size(); ++i) {
    worst = std::max(worst, std::fabs(static_cast<long double>(got[i].re) - want[i].re));
    worst = std::max(worst, std::fabs(static_cast<long double>(got[i].im) - want[i].im));
  }
  return static_cast<double>(worst);
}

inline double max_error(const std::vector<creal_T> &got, const std::vector<reference::ComplexL> &want) {
  EXPECT_EQ(got.size(), want.size());
  return max_error(got.data(), want);
}

inline bool same_bits(const creal_T *a, const creal_T *b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(creal_T)) == 0;
}

inline bool same_bits(const std::vector<creal_T> &a, const std::vector<creal_T> &b) {
  return a.size() == b.size() && same_bits(a.data(), b.data(), a.size());
}

// Bluestein chirp of length n from its definition: w[n - 1 + m] =
// exp(+i*pi*m^2/n) (forward) or its conjugate, with m^2 reduced mod 2n.
inline std::vector<reference::ComplexL> chirp_reference(int32_T n, bool forward) {
  const long double pi = 3.141592653589793238462643383279502884L;
  std::vector<reference::ComplexL> w(2 * n - 1);
  for (int64_t m = -(n - 1); m <= n - 1; ++m) {
    const long double angle = pi * static_cast<long double>((m * m) % (2 * n)) / n;
    w[n - 1 + m] = {std::cos(angle), (forward ? 1.0L : -1.0L) * std::sin(angle)};
  }
  return w;
}

// Checks a chirp of length n: exact centre and symmetry, and values to the
// accuracy allowed by the rounded angle (r * pi) / n, off by up to ~3 ulp of
// an angle below 2*pi.
inline void expect_chirp(const creal_T *w, int32_T n, bool forward) {
  SCOPED_TRACE(forward ? "forward chirp" : "inverse chirp");
  EXPECT_TRUE(w[n - 1].re == 1.0 && w[n - 1].im == 0.0);
  for (int32_T m = 1; m < n; ++m) {
    ASSERT_TRUE(same_bits(&w[n - 1 + m], &w[n - 1 - m], 1)) << m;
  }
  EXPECT_LE(max_error(w, chirp_reference(n, forward)), 2e-15);
}

}  // namespace fft_test
