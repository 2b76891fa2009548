// The run-time-length transforms (e_fft, f_fft, g_fft, b_ifft, h_fft ..
// k_fft, c_fft, d_fft) and the run-time chirps, at any length and shape.
//
// Oracles:
//  - unsupported lengths give empty results and write nothing;
//  - scaling the input by 2^k scales every output by 2^k, bit for bit
//    (moderate inputs: no value leaves the normal range);
//  - a shorter input equals the same input zero-padded to n, a longer one
//    the input truncated to n (compared as values: only zero signs may
//    differ);
//  - short transforms agree with a long-double DFT, within a bound of
//    eps * log2(M) * sum |x| (M the radix-2 length behind the transform);
//  - the inverse undoes the forward transform within the same kind of bound;
//  - b_ifft in place equals b_ifft into another array;
//  - the chirps are symmetric, of unit modulus, and the inverse one is the
//    conjugate of the forward one.
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

#include "fft/run_time_limits.h"
#include "fuzz_support.h"
#include "reference.h"
#include "wavelet_smooth_jni/fft.h"
#include "wavelet_smooth_jni/runtime.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
// Lengths the fuzzer runs (longer supported lengths cost too much time and
// memory per input); unsupported ones are tried at any size.
constexpr int32_T kLongestRun = 5000;
// Lengths compared against the O(n^2) long-double DFT.
constexpr int32_T kLongestReference = 300;
// Bound on the error of one output, in units of eps * log2(M) * sum |x|.
constexpr double kErrorUnits = 4.0;

bool supported(int64_t n) { return n >= 1 && n <= wsj::kLongestRunTimeLength; }

// Radix-2 length behind a transform of length n.
int32_T radix2_length(int32_T n) {
  if ((n & (n - 1)) == 0) return n;
  int32_T m = 1;
  while (m < 2 * n - 1) m *= 2;
  return m;
}

struct Complex {
  DynArray_creal_T *a = nullptr;
  explicit Complex(int32_T dims) { emxInit_creal_T(&a, dims); }
  ~Complex() { emxFree_creal_T(&a); }
  Complex(const Complex &) = delete;
  Complex &operator=(const Complex &) = delete;
  int64_t numel() const {
    int64_t n = 1;
    for (int32_T d = 0; d < a->numDims; ++d) n *= a->size[d] > 0 ? a->size[d] : 0;
    return n;
  }
  std::vector<creal_T> values() const { return {a->data, a->data + numel()}; }
};

struct Real {
  DynArray_real_T *a = nullptr;
  Real(const std::vector<double> &v, int32_T rows, int32_T cols) {
    emxInit_real_T(&a, 2);
    a->size[0] = rows;
    a->size[1] = cols;
    emxEnsureCapacity_real_T(a, 0);
    std::copy(v.begin(), v.end(), a->data);
  }
  ~Real() { emxFree_real_T(&a); }
  Real(const Real &) = delete;
  Real &operator=(const Real &) = delete;
};

void fill(Complex &c, const std::vector<creal_T> &v, int32_T rows, int32_T cols) {
  c.a->size[0] = rows;
  if (c.a->numDims > 1) c.a->size[1] = cols;
  emxEnsureCapacity_creal_T(c.a, 0);
  std::copy(v.begin(), v.end(), c.a->data);
}

bool is_row(const Complex &y, int64_t n) {
  return y.a->numDims == 2 && y.a->size[0] == 1 && y.a->size[1] == n;
}

std::vector<creal_T> scaled(const std::vector<creal_T> &v, int k) {
  std::vector<creal_T> s(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) s[i] = {std::ldexp(v[i].re, k), std::ldexp(v[i].im, k)};
  return s;
}

bool same_bits(const std::vector<creal_T> &a, const std::vector<creal_T> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!fuzz::same_bits(a[i].re, b[i].re) || !fuzz::same_bits(a[i].im, b[i].im)) return false;
  }
  return true;
}

bool same_values(const std::vector<creal_T> &a, const std::vector<creal_T> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].re != b[i].re || a[i].im != b[i].im) return false;
  }
  return true;
}

// Largest |y_k - expected_k| in units of eps * log2(M) * sum |x|.
double error_units(const std::vector<creal_T> &y, const std::vector<reference::ComplexL> &expected,
                   int32_T n, long double input_size) {
  long double worst = 0.0L;
  for (std::size_t k = 0; k < y.size(); ++k) {
    const long double dr = y[k].re - expected[k].re;
    const long double di = y[k].im - expected[k].im;
    worst = std::max(worst, std::sqrt(dr * dr + di * di));
  }
  const long double unit =
      kEps * std::log2(static_cast<long double>(radix2_length(n)) * 2.0L) * input_size;
  return unit > 0.0L ? static_cast<double>(worst / unit) : (worst == 0.0L ? 0.0 : INFINITY);
}

// ---- Real input: e_fft (row) and f_fft (column, padded or truncated) ------

void check_real_transforms(const std::vector<double> &x, int32_T n, int k) {
  const auto m = static_cast<int32_T>(x.size());
  Complex row_result(2), column_result(1);
  {
    Real row(x, 1, m);
    e_fft(row.a, row_result.a);
  }
  FUZZ_CHECK(is_row(row_result, supported(m) ? m : 0), "e_fft: a 1 x n row");

  Real column(x, m, 1);
  f_fft(column.a, n, column_result.a);
  const bool runs = supported(n);
  FUZZ_CHECK(column_result.numel() == (runs ? n : 0), "f_fft: n values or none");
  if (!runs || n > kLongestRun) return;
  const auto y = column_result.values();

  // Padding or truncation made explicit.
  std::vector<double> fitted(static_cast<std::size_t>(n), 0.0);
  for (int32_T i = 0; i < n && i < m; ++i) fitted[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i)];
  Real fitted_column(fitted, n, 1);
  Complex fitted_result(1);
  f_fft(fitted_column.a, n, fitted_result.a);
  FUZZ_CHECK(same_values(fitted_result.values(), y), "f_fft: input padded or truncated to n");

  // Scaling by 2^k.
  std::vector<double> scaled_x(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) scaled_x[i] = std::ldexp(x[i], k);
  Real scaled_column(scaled_x, m, 1);
  Complex scaled_result(1);
  f_fft(scaled_column.a, n, scaled_result.a);
  FUZZ_CHECK(same_bits(scaled_result.values(), scaled(y, k)), "f_fft: scaling by 2^k");

  if (n <= kLongestReference) {
    long double input_size = 0.0L;
    for (const double v : fitted) input_size += std::fabs(static_cast<long double>(v));
    const auto expected = reference::dft_real(fitted, static_cast<std::size_t>(n));
    FUZZ_CHECK(error_units(y, expected, n, input_size) <= kErrorUnits,
               "f_fft: agrees with the long-double DFT");
  }
}

// ---- Complex input: b_ifft (row, in place too) and g_fft (column) ---------

void check_inverse_transforms(const std::vector<creal_T> &x, int32_T n, int k) {
  const auto m = static_cast<int32_T>(x.size());
  Complex row(2), row_result(2);
  fill(row, x, 1, m);
  b_ifft(row.a, row_result.a);
  FUZZ_CHECK(is_row(row_result, supported(m) ? m : 0), "b_ifft: a 1 x n row");
  if (supported(m) && m <= kLongestRun) {
    b_ifft(row.a, row.a);
    FUZZ_CHECK(is_row(row, m) && same_bits(row.values(), row_result.values()),
               "b_ifft in place equals b_ifft into another array");
  }

  Complex column(1), column_result(1);
  fill(column, x, m, 1);
  g_fft(column.a, n, column_result.a);
  const bool runs = supported(n);
  FUZZ_CHECK(column_result.numel() == (runs ? n : 0), "g_fft: n values or none");
  if (!runs || n > kLongestRun) return;

  Complex scaled_column(1), scaled_result(1);
  fill(scaled_column, scaled(x, k), m, 1);
  g_fft(scaled_column.a, n, scaled_result.a);
  FUZZ_CHECK(same_bits(scaled_result.values(), scaled(column_result.values(), k)),
             "g_fft: scaling by 2^k");

  if (n <= kLongestReference) {
    std::vector<reference::ComplexL> fitted(static_cast<std::size_t>(n));
    long double input_size = 0.0L;
    for (int32_T i = 0; i < n && i < m; ++i) {
      const creal_T v = x[static_cast<std::size_t>(i)];
      fitted[static_cast<std::size_t>(i)] = {v.re, v.im};
      input_size += std::hypot(static_cast<long double>(v.re), static_cast<long double>(v.im));
    }
    const auto expected = reference::dft(fitted, static_cast<std::size_t>(n), true);
    FUZZ_CHECK(error_units(column_result.values(), expected, n, input_size / n) <= kErrorUnits,
               "g_fft: agrees with the long-double inverse DFT");
  }
}

// ---- Round trip: b_ifft(e_fft(x)) = x -------------------------------------

void check_round_trip(const std::vector<double> &x) {
  const auto n = static_cast<int32_T>(x.size());
  if (!supported(n) || n > kLongestRun) return;
  Real row(x, 1, n);
  Complex spectrum(2), back(2);
  e_fft(row.a, spectrum.a);
  b_ifft(spectrum.a, back.a);
  FUZZ_CHECK(is_row(back, n), "round trip: n values");
  std::vector<reference::ComplexL> expected(x.size());
  long double input_size = 0.0L;
  for (std::size_t i = 0; i < x.size(); ++i) {
    expected[i] = {x[i], 0.0L};
    input_size += std::fabs(static_cast<long double>(x[i]));
  }
  // Two transforms: twice the bound of one, on outputs of size sum |x|.
  FUZZ_CHECK(error_units(back.values(), expected, n, input_size) <= 2.0 * kErrorUnits,
             "round trip: b_ifft(e_fft(x)) = x");
}

// ---- Filter transforms and the chirps --------------------------------------

void check_filter_transforms(int32_T n) {
  Complex by_real_length(2), by_length(1);
  h_fft(static_cast<double>(n), by_real_length.a);
  i_fft(n, by_length.a);
  const bool runs = supported(n);
  FUZZ_CHECK(is_row(by_real_length, runs ? n : 0) && by_length.numel() == (runs ? n : 0),
             "h_fft/i_fft: n values or none");
  Complex j_result(2), k_result(1);
  j_fft(static_cast<double>(n), j_result.a);
  k_fft(n, k_result.a);
  FUZZ_CHECK(is_row(j_result, runs ? n : 0) && k_result.numel() == (runs ? n : 0),
             "j_fft/k_fft: n values or none");
  if (!runs || n > kLongestRun) return;
  const std::vector<double> scaling(dv0, dv0 + 8);
  Real filter(scaling, 8, 1);
  Complex expected(1);
  f_fft(filter.a, n, expected.a);
  FUZZ_CHECK(same_bits(by_length.values(), expected.values()) &&
                 same_bits(by_real_length.values(), expected.values()),
             "i_fft/h_fft: the transform of the scaling filter");

  // The bounded entry points write exactly n values into a buffer of n.
  const int32_T bounded = n <= 1501 ? n : 0;
  std::vector<creal_T> y_data(static_cast<std::size_t>(bounded > 0 ? bounded : 1), {-7.0, -7.0});
  int32_T y_count = -1;
  d_fft(dv0, n, y_data.data(), &y_count);
  FUZZ_CHECK(y_count == bounded, "d_fft: n values for n up to 1501, else none");
  if (bounded > 0) {
    FUZZ_CHECK(same_values(y_data, expected.values()), "d_fft: the filter's transform");
  } else {
    FUZZ_CHECK(y_data[0].re == -7.0 && y_data[0].im == -7.0, "d_fft: nothing written");
  }
}

void check_chirps(int32_T n) {
  Complex forward(1), inverse(1);
  b_bluesteinSetup(n, forward.a);
  c_bluesteinSetup(n, inverse.a);
  const bool made = n >= 1 && n <= (1 << 30);
  FUZZ_CHECK(forward.numel() == (made ? 2 * int64_t{n} - 1 : 0) && inverse.numel() == forward.numel(),
             "chirps: 2n - 1 values or none");
  if (!made) return;
  const auto w = forward.values();
  const auto v = inverse.values();
  const std::size_t centre = static_cast<std::size_t>(n) - 1;
  for (std::size_t m = 0; m <= centre; ++m) {
    const creal_T a = w[centre + m];
    FUZZ_CHECK(fuzz::same_bits(a.re, w[centre - m].re) && fuzz::same_bits(a.im, w[centre - m].im),
               "chirps: symmetric about the centre");
    FUZZ_CHECK(std::fabs(std::hypot(a.re, a.im) - 1.0) <= 4.0 * kEps, "chirps: unit modulus");
    FUZZ_CHECK(v[centre + m].re == a.re && v[centre + m].im == -a.im,
               "chirps: the inverse chirp is the conjugate");
  }
}

// A length: mostly small, sometimes one of the edges of the supported range.
int32_T length(FuzzedDataProvider &data) {
  static constexpr int32_T kEdges[] = {INT32_MIN, -1,   0,    wsj::kLongestRunTimeLength + 1, 1 << 21,
                                       INT32_MAX, 1,    2,    1501,                           1502,
                                       4096,      4097, 2047, 2048,                           2049};
  if (data.ConsumeBool()) return data.PickValueInArray(kEdges);
  return data.ConsumeIntegralInRange<int32_T>(-2, kLongestRun);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int32_T n = length(data);
  if (supported(n) && n > kLongestRun) return 0;  // too costly to run here
  const int k = data.ConsumeIntegralInRange<int>(-30, 30);
  const auto m = data.ConsumeIntegralInRange<std::size_t>(0, kLongestRun);
  const std::vector<double> x = fuzz::values(data, fuzz::ValueKind::kModerate, m);
  std::vector<creal_T> z(m / 2);
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = {x[2 * i], x[2 * i + 1]};

  check_real_transforms(x, n, k);
  check_inverse_transforms(z, n, k);
  check_round_trip(x);
  check_filter_transforms(n);
  if (n <= kLongestRun) check_chirps(n);
  return 0;
}
