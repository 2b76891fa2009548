// The vector kernels against the scalar kernel and the scalar Bluestein
// steps, bit for bit, for every vector kernel set this processor can run
// (the 128-bit set always, the AVX2 set where the processor has it).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fft/bluestein.h"
#include "fft/radix2.h"
#include "fft/twiddle_plan.h"
#include "fft/vector_kernels.h"
#include "fft/zero_rule.h"
#include "support.h"

namespace {

using fft_test::same_bits;

using VectorKernels = fft_test::OnEveryKernelSet;

using Tables = fft_test::VectorTables;

// Value j of a padded split buffer, from the layout documented in
// fft/vector_kernels.h.
creal_T split_value(const std::vector<real_T> &buffer, int32_T j) {
  const int32_T at = 8 * (j / 4 + j / wsj::kSplitSegment) + j % 4;
  return {buffer[static_cast<size_t>(at)], buffer[static_cast<size_t>(at + 4)]};
}

size_t split_capacity(int32_T length) { return static_cast<size_t>(wsj::split_capacity(length)); }

std::vector<creal_T> scalar_transform(const creal_T *x, int32_T count, int32_T length, const real_T *c,
                                      const real_T *s) {
  std::vector<creal_T> y(static_cast<size_t>(length));
  wsj::radix2_transform(x, count, length, c, s, y.data());
  return y;
}

// Every power-of-two length the vector kernels serve, up to 2^15; full,
// zero-padded and single-value inputs; forward, inverse (the negated sine
// table), scaled, split output and real input.
TEST_P(VectorKernels, TransformsEqualScalarKernel) {
  const wsj::VectorKernels *kernels = wsj::vector_kernels_of(GetParam());
  for (int32_T length = wsj::kShortestPlanLength; length <= 32768; length *= 2) {
    const Tables t(length);
    const auto x = fft_test::random_complex(static_cast<size_t>(length), 500 + length);
    std::vector<real_T> real_x(x.size());
    for (size_t i = 0; i < x.size(); ++i) real_x[i] = x[i].re;
    for (const int32_T count : {length, length / 2 + 3, 1}) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", count " << count);
      const auto forward = scalar_transform(x.data(), count, length, t.cosine.data(), t.sine.data());
      const auto inverse = scalar_transform(x.data(), count, length, t.cosine.data(), t.inverse_sine.data());
      std::vector<creal_T> y(static_cast<size_t>(length));
      std::vector<real_T> scratch(split_capacity(length));
      kernels->transform(x.data(), count, length, t.plan, false, scratch.data(), 0.0, y.data());
      EXPECT_TRUE(same_bits(y, forward)) << "forward";
      kernels->transform(x.data(), count, length, t.plan, true, scratch.data(), 0.0, y.data());
      EXPECT_TRUE(same_bits(y, inverse)) << "inverse";

      auto scaled = inverse;
      wsj::scale_components(scaled.data(), length, 1.0 / length);
      kernels->transform(x.data(), count, length, t.plan, true, scratch.data(), 1.0 / length, y.data());
      EXPECT_TRUE(same_bits(y, scaled)) << "scaled inverse";

      // In place: the input is read in full before the output is written.
      std::vector<creal_T> in_place = x;
      kernels->transform(in_place.data(), count, length, t.plan, false, scratch.data(), 0.0, in_place.data());
      EXPECT_TRUE(same_bits(in_place, forward)) << "forward in place";

      std::vector<real_T> split(split_capacity(length));
      kernels->transform_split(x.data(), count, length, t.plan, split.data());
      bool split_same = true;
      for (int32_T j = 0; j < length; ++j) {
        const creal_T v = split_value(split, j);
        split_same = split_same && same_bits(&v, &forward[static_cast<size_t>(j)], 1);
      }
      EXPECT_TRUE(split_same) << "split forward";

      std::vector<creal_T> real_reference(static_cast<size_t>(length));
      wsj::radix2_transform(real_x.data(), count, length, t.cosine.data(), t.sine.data(), real_reference.data());
      kernels->transform_real(real_x.data(), count, length, t.plan, scratch.data(), y.data());
      EXPECT_TRUE(same_bits(y, real_reference)) << "real input";
    }
  }
}

// One Bluestein transform in the scalar steps: weighted input, its spectrum,
// product with the chirp spectrum, inverse transform scaled by 1/M, output
// weighting (and, inverse, the division with the zero rule).
// x[0..count-1] is the input, zeros beyond.
std::vector<creal_T> scalar_bluestein(const std::vector<creal_T> &x, int32_T count, bool inverse, int32_T n,
                                      int32_T length, const Tables &t, const std::vector<creal_T> &w) {
  std::vector<creal_T> weighted(static_cast<size_t>(n), creal_T{0.0, 0.0});
  for (int32_T k = 0; k < count; ++k) {
    const creal_T &v = w[static_cast<size_t>(n - 1 + k)];
    const creal_T z = x[static_cast<size_t>(k)];
    weighted[static_cast<size_t>(k)] = inverse ? creal_T{v.re * z.re + v.im * z.im, v.re * z.im - v.im * z.re}
                                               : creal_T{v.re * z.re, -(v.im * z.re)};
  }
  const auto b = scalar_transform(w.data(), 2 * n - 1, length, t.cosine.data(), t.sine.data());
  const auto a = scalar_transform(weighted.data(), n, length, t.cosine.data(), t.sine.data());
  std::vector<creal_T> product(static_cast<size_t>(length));
  for (size_t j = 0; j < product.size(); ++j) {
    product[j] = {a[j].re * b[j].re - a[j].im * b[j].im, b[j].re * a[j].im + a[j].re * b[j].im};
  }
  auto c = scalar_transform(product.data(), length, length, t.cosine.data(), t.inverse_sine.data());
  wsj::scale_components(c.data(), length, 1.0 / length);
  std::vector<creal_T> y(static_cast<size_t>(n));
  for (int32_T k = 0; k < n; ++k) {
    const creal_T &v = w[static_cast<size_t>(n - 1 + k)];
    const creal_T &z = c[static_cast<size_t>(n - 1 + k)];
    y[static_cast<size_t>(k)] = {v.re * z.re + v.im * z.im, z.im * v.re - v.im * z.re};
    if (inverse) y[static_cast<size_t>(k)] = wsj::divide_keeping_positive_zero(y[static_cast<size_t>(k)], n);
  }
  return y;
}

// The one-pass vector convolution against the scalar steps, forward (real
// input) and inverse (complex input), for transform lengths on either side
// of the padded buffers' segment length and odd and even n.
TEST_P(VectorKernels, BluesteinConvolutionEqualsScalarSteps) {
  const wsj::VectorKernels *kernels = wsj::vector_kernels_of(GetParam());
  for (const int32_T n : {32, 33, 100, 257, 1000, 1501, 2100}) {
    const int32_T length = wsj::bluestein_length(n);
    const Tables t(length);
    for (const bool inverse : {false, true}) {
      const fft_test::VectorChirp chirp(kernels, n, length, t.plan, inverse);
      const std::vector<creal_T> &w = chirp.w;
      auto x = fft_test::random_complex(static_cast<size_t>(n), 700 + n);
      if (!inverse) {
        for (auto &z : x) z.im = 0.0;
      }
      std::vector<real_T> real_x(x.size());
      for (size_t i = 0; i < x.size(); ++i) real_x[i] = x[i].re;
      const auto reference = scalar_bluestein(x, n, inverse, n, length, t, w);
      SCOPED_TRACE(testing::Message() << "n " << n << (inverse ? ", inverse" : ", forward"));
      std::vector<real_T> scratch(split_capacity(length)), convolution(split_capacity(length));
      const wsj::ChirpConvolution c = chirp.convolution(t.plan, scratch.data(), convolution.data());
      std::vector<creal_T> y(static_cast<size_t>(n));
      if (inverse) {
        kernels->convolve_complex(c, x.data(), n, y.data());
      } else {
        kernels->convolve_real(c, real_x.data(), n, y.data());
      }
      EXPECT_TRUE(same_bits(y, reference));
    }
  }
}

// Random values with a quarter of them zeros of either sign (a -0.0 turns
// into +0.0 where a butterfly adds a zero of the padding, and must).
std::vector<creal_T> values_with_signed_zeros(size_t n, std::uint64_t seed) {
  auto x = fft_test::random_complex(n, seed);
  reference::Random pick(seed + 1);
  for (auto &z : x) {
    const double u = pick.uniform(0.0, 1.0);
    if (u < 0.125) z.re = u < 0.0625 ? 0.0 : -0.0;
    if (u > 0.875) z.im = u > 0.9375 ? 0.0 : -0.0;
    if (u > 0.45 && u < 0.55) z = {-0.0, -0.0};
  }
  return x;
}

// Inputs shorter than the transform leave rows of the bit-reversed copy
// wholly in the padding, which the first pass does not read: for every
// number of rows present (0 to 8 of the eight a group takes, and rows cut
// off within a register), the transform of the short input equals, bit for
// bit and signed zeros included, the same kernel's transform of the input
// padded with zeros explicitly, and the scalar kernel's.
TEST_P(VectorKernels, PrunedFirstPassEqualsUnpruned) {
  const wsj::VectorKernels *kernels = wsj::vector_kernels_of(GetParam());
  for (const int32_T length : {64, 128, 512, 4096, 8192}) {
    const Tables t(length);
    const int32_T row = length / 8;
    const auto x = values_with_signed_zeros(static_cast<size_t>(length), 900 + length);
    std::vector<real_T> real_x(x.size());
    for (size_t i = 0; i < x.size(); ++i) real_x[i] = x[i].re;
    for (const int32_T count : {0, 1, row - 1, row, row + 1, 2 * row + 3, 3 * row - 2, 3 * row + 5, 4 * row,
                                5 * row + 1, 6 * row + 2, 7 * row - 1, 7 * row + 1, length - 1}) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", count " << count);
      std::vector<creal_T> padded(x.size(), creal_T{0.0, 0.0});
      std::vector<real_T> real_padded(x.size(), 0.0);
      for (int32_T i = 0; i < count; ++i) {
        padded[static_cast<size_t>(i)] = x[static_cast<size_t>(i)];
        real_padded[static_cast<size_t>(i)] = real_x[static_cast<size_t>(i)];
      }
      std::vector<real_T> scratch(split_capacity(length));
      std::vector<creal_T> pruned(static_cast<size_t>(length)), unpruned(static_cast<size_t>(length));
      for (const bool inverse : {false, true}) {
        kernels->transform(x.data(), count, length, t.plan, inverse, scratch.data(), 0.0, pruned.data());
        kernels->transform(padded.data(), length, length, t.plan, inverse, scratch.data(), 0.0, unpruned.data());
        EXPECT_TRUE(same_bits(pruned, unpruned)) << (inverse ? "inverse" : "forward");
        const auto scalar = scalar_transform(x.data(), count, length, t.cosine.data(),
                                             inverse ? t.inverse_sine.data() : t.sine.data());
        EXPECT_TRUE(same_bits(pruned, scalar)) << (inverse ? "inverse" : "forward") << " against the scalar kernel";
      }
      kernels->transform_real(real_x.data(), count, length, t.plan, scratch.data(), pruned.data());
      kernels->transform_real(real_padded.data(), length, length, t.plan, scratch.data(), unpruned.data());
      EXPECT_TRUE(same_bits(pruned, unpruned)) << "real input";
    }
  }
}

// The same for the Bluestein convolution, whose weighted input fills fewer
// than half of the transform: inputs of n and fewer values (zeros beyond,
// +0.0 in the weighted input), signed zeros among them, against the scalar
// steps.
TEST_P(VectorKernels, PrunedBluesteinEqualsScalarSteps) {
  const wsj::VectorKernels *kernels = wsj::vector_kernels_of(GetParam());
  for (const int32_T n : {40, 1025, 1501}) {
    const int32_T length = wsj::bluestein_length(n);
    const Tables t(length);
    const int32_T row = length / 8;
    for (const bool inverse : {false, true}) {
      const fft_test::VectorChirp chirp(kernels, n, length, t.plan, inverse);
      const std::vector<creal_T> &w = chirp.w;
      auto x = values_with_signed_zeros(static_cast<size_t>(n), 1100 + n);
      if (!inverse) {
        for (auto &z : x) z.im = 0.0;
      }
      std::vector<real_T> real_x(x.size());
      for (size_t i = 0; i < x.size(); ++i) real_x[i] = x[i].re;
      std::vector<real_T> scratch(split_capacity(length)), convolution(split_capacity(length));
      const wsj::ChirpConvolution c = chirp.convolution(t.plan, scratch.data(), convolution.data());
      for (const int32_T count : {n, n - 1, row + 1, row, 3, 0}) {
        SCOPED_TRACE(testing::Message() << "n " << n << (inverse ? ", inverse" : ", forward") << ", count " << count);
        std::vector<creal_T> y(static_cast<size_t>(n));
        if (inverse) {
          kernels->convolve_complex(c, x.data(), count, y.data());
        } else {
          kernels->convolve_real(c, real_x.data(), count, y.data());
        }
        EXPECT_TRUE(same_bits(y, scalar_bluestein(x, count, inverse, n, length, t, w)));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KernelSets, VectorKernels, testing::Values(wsj::KernelSet::kNarrow, wsj::KernelSet::kWide),
                         fft_test::kernel_set_test_name);

}  // namespace
