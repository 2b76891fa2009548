// Test-side helpers for the Fourier transforms: owned dynamic arrays,
// conversions, error measures against the long-double reference and the
// tolerances they are held to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "fft/bluestein.h"
#include "fft/kernel_sets.h"
#include "fft/length_plan.h"
#include "fft/twiddle_plan.h"
#include "fft/vector_kernels.h"
#include "reference.h"
#include "wavelet_smooth_jni/blocks.h"

namespace fft_test {

inline constexpr double kEps = std::numeric_limits<double>::epsilon();

// ---- Tolerances ---------------------------------------------------------------

// Largest componentwise error allowed for a forward transform of n points
// of an input of 2-norm `input_norm`.  The transform works on radix-2
// transforms of M points (M = n on the direct route, the Bluestein length
// otherwise); the rounding errors of one output, accumulated over log2(M)
// stages (three transforms on the Bluestein route), grow like
// eps log2(2M) ||x||_2 for inputs of random sign.  Over every length up to
// 512 the largest error seen is 1.4 times that, forward and inverse; the
// factor 4 leaves room for other inputs and platforms.
inline double dft_tolerance(int32_T n, double input_norm) {
  return 4.0 * kEps * std::log2(2.0 * wsj::radix2_length_of(n)) * input_norm;
}
// For inputs of one sign the rounding errors add up instead of cancelling
// at random: eps log2(2M) ||x||_1 (||x||_1 is the largest output itself).
inline double same_sign_dft_tolerance(int32_T n, double input_norm1) {
  return kEps * std::log2(2.0 * wsj::radix2_length_of(n)) * input_norm1;
}
// The inverse transform, scaled by 1/n.
inline double inverse_dft_tolerance(int32_T n, double input_norm) { return dft_tolerance(n, input_norm) / n; }
// A forward transform and its inverse: each value comes back with the
// errors of both transforms, each growing like eps log2(2M) times the
// largest input magnitude (every output a combination of all inputs), with
// the factor of dft_tolerance.
inline double round_trip_tolerance(int32_T n, double largest) {
  return 2.0 * 4.0 * kEps * std::log2(2.0 * wsj::radix2_length_of(n)) * largest;
}

// A chirp value exp(-i theta), theta = (r * pi) / n: pi and the two
// operations are rounded, so |delta theta| <= 2.5 eps theta < 5 pi eps, and
// cos and sin add an ulp.
inline constexpr double kChirpTolerance = (5.0 * 3.141592653589793 + 1.0) * kEps;

// A stored or generated twiddle cos(2 pi j / M) or sin(...), faithfully
// rounded: within one ulp of a value below 1.
inline constexpr double kTwiddleTolerance = kEps / 2;

// Largest magnitude of a component.
inline double largest(const std::vector<double> &x) {
  double m = 0.0;
  for (const double v : x) m = std::max(m, std::fabs(v));
  return m;
}
inline double largest(const std::vector<creal_T> &x) {
  double m = 0.0;
  for (const creal_T &v : x) m = std::max({m, std::fabs(v.re), std::fabs(v.im)});
  return m;
}

inline double norm2(const std::vector<double> &x) {
  long double sum = 0.0L;
  for (const double v : x) sum += static_cast<long double>(v) * v;
  return static_cast<double>(std::sqrt(sum));
}
inline double norm2(const std::vector<creal_T> &x) {
  long double sum = 0.0L;
  for (const creal_T &v : x) sum += static_cast<long double>(v.re) * v.re + static_cast<long double>(v.im) * v.im;
  return static_cast<double>(std::sqrt(sum));
}

// ---- Kernel sets ---------------------------------------------------------------

// A test run once per kernel set (fft/kernel_sets.h); skipped, and reported
// so, for a set this build or processor cannot run.
class OnEveryKernelSet : public testing::TestWithParam<wsj::KernelSet> {
 protected:
  void SetUp() override {
    if (!wsj::processor_runs(GetParam())) {
      GTEST_SKIP() << "the " << wsj::kernel_set_name(GetParam())
                   << " kernels are not built for this processor, or it lacks their instructions";
    }
  }
};

inline std::string kernel_set_test_name(const testing::TestParamInfo<wsj::KernelSet> &info) {
  switch (info.param) {
    case wsj::KernelSet::kScalar: return "Scalar";
    case wsj::KernelSet::kNarrow: return "Vector128";
    case wsj::KernelSet::kWide: return "Vector256";
  }
  return "Unknown";
}

// ---- Arrays --------------------------------------------------------------------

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

// ---- Data of the vector kernels --------------------------------------------------

// The run-time tables of a length and the vector plan laid out from them.
struct VectorTables {
  std::vector<real_T> cosine, sine, inverse_sine, plan_values;
  wsj::TwiddlePlan plan{};
  explicit VectorTables(int32_T length) {
    RealArray c, s, si;
    make_twiddle_tables(length, false, c.a, s.a, si.a);
    cosine = c.values();
    sine = s.values();
    inverse_sine = si.values();
    plan_values.resize(static_cast<size_t>(wsj::twiddle_plan_values(length)));
    wsj::fill_twiddle_plan(length, cosine.data(), sine.data(), plan_values.data(), &plan);
  }
};

// A Bluestein chirp of n points over a transform of `length` points, in the
// forms a vector convolution reads (fft/vector_kernels.h, ChirpConvolution):
// the whole chirp w[0..2n-2], its upper half w[n-1+k] split into real and
// imaginary parts, and its spectrum in the product pass's order, made by
// `kernels` with `plan`.
struct VectorChirp {
  int32_T n;
  int32_T length;
  bool inverse;
  std::vector<creal_T> w;
  std::vector<real_T> re, im, spectrum;
  VectorChirp(const wsj::VectorKernels *kernels, int32_T points, int32_T transform_length,
              const wsj::TwiddlePlan &plan, bool inverse_chirp)
      : n(points), length(transform_length), inverse(inverse_chirp), w(static_cast<size_t>(2 * points - 1)),
        re(static_cast<size_t>(points)), im(static_cast<size_t>(points)),
        spectrum(static_cast<size_t>(2 * transform_length)) {
    wsj::fill_chirp(n, inverse ? wsj::kInverseChirpPi : wsj::kForwardChirpPi, w.data());
    for (size_t k = 0; k < re.size(); ++k) {
      re[k] = w[re.size() - 1 + k].re;
      im[k] = w[re.size() - 1 + k].im;
    }
    std::vector<real_T> split(static_cast<size_t>(wsj::split_capacity(length)));
    kernels->transform_split(w.data(), 2 * n - 1, length, plan, split.data());
    kernels->chirp_for_product(split.data(), length, spectrum.data());
  }
  // The convolution with this chirp on `plan`, working in two scratch
  // buffers of split_capacity(length) doubles.
  wsj::ChirpConvolution convolution(const wsj::TwiddlePlan &plan, real_T *scratch, real_T *work) const {
    return {n, length, re.data(), im.data(), spectrum.data(), plan, 1.0 / length, inverse, scratch, work};
  }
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
// accuracy allowed by the rounded angle (r * pi) / n.
inline void expect_chirp(const creal_T *w, int32_T n, bool forward) {
  SCOPED_TRACE(forward ? "forward chirp" : "inverse chirp");
  EXPECT_TRUE(w[n - 1].re == 1.0 && w[n - 1].im == 0.0);
  for (int32_T m = 1; m < n; ++m) {
    ASSERT_TRUE(same_bits(&w[n - 1 + m], &w[n - 1 - m], 1)) << m;
  }
  EXPECT_LE(max_error(w, chirp_reference(n, forward)), kChirpTolerance);
}

}  // namespace fft_test

namespace wsj {
// Kernel sets by name in test messages.
inline void PrintTo(KernelSet set, std::ostream *out) { *out << kernel_set_name(set); }
}  // namespace wsj
