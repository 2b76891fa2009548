// The transforms touch only the values they are given: every input and
// output lies at the very end of a page whose next page may be neither
// read nor written, so a vector load or store that reaches past the last
// value stops the program in any build, sanitizers or not.  Short inputs
// (the vector first pass reads rows only partly present) and every kernel
// set the processor runs; the results are the same bits as the scalar
// kernel set's on the same values in ordinary arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "fft/bluestein.h"
#include "fft/filter_products.h"
#include "fft/kernel_sets.h"
#include "fft/length_plan.h"
#include "fft/radix2.h"
#include "fft/transform_plans.h"
#include "fft/twiddle_plan.h"
#include "fft/vector_kernels.h"
#include "at_page_end.h"
#include "support.h"

namespace {

using fft_test::same_bits;


// Transform lengths of both routes: powers of two from the vector kernels'
// shortest plan on (the direct route), and lengths whose Bluestein input
// fills less than half of the transform, the spectrum length among them.
constexpr int32_T kLengths[] = {64, 128, 1024, 40, 100, 1501};

// Counts of input values: single values and registers cut short, around
// the first pass's row (an eighth of the radix-2 length), and nearly full.
std::vector<int32_T> counts_of(int32_T n) {
  const int32_T row = wsj::radix2_length_of(n) / 8;
  std::vector<int32_T> counts;
  for (const int32_T c : {0, 1, 2, 3, 4, 5, 7, 9, row - 1, row, row + 1, n - 3, n - 1, n}) {
    if (c >= 0 && c <= n && std::find(counts.begin(), counts.end(), c) == counts.end()) counts.push_back(c);
  }
  return counts;
}

bool same_values(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

using PageEnd = fft_test::OnEveryKernelSet;

// Forward (real input) and inverse (complex input) of the first `count`
// values; the whole values and the real parts only, next to each other and
// three apart.
TEST_P(PageEnd, TransformsOfShortInputs) {
  for (const int32_T n : kLengths) {
    const auto real_x = reference::Random(300 + n).uniform_vector(n);
    const auto x = fft_test::random_complex(static_cast<size_t>(n), 400 + n);
    wsj::LengthData scalar(n, wsj::KernelSet::kScalar);
    wsj::LengthData tested(n, GetParam());
    for (const int32_T count : counts_of(n)) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", count " << count);
      const auto size = static_cast<size_t>(n);
      std::vector<creal_T> expected(size);
      scalar.forward(real_x.data(), count, expected.data());
      {
        const AtPageEnd<double> in(real_x, static_cast<size_t>(count));
        const AtPageEnd<creal_T> out(size);
        ASSERT_MAPPED(in);
        ASSERT_MAPPED(out);
        tested.forward(in.data(), count, out.data());
        EXPECT_TRUE(same_bits(out.values(), expected)) << "forward";
      }
      scalar.inverse(x.data(), count, expected.data());
      {
        const AtPageEnd<creal_T> in(x, static_cast<size_t>(count));
        const AtPageEnd<creal_T> out(size);
        ASSERT_MAPPED(in);
        ASSERT_MAPPED(out);
        tested.inverse(in.data(), count, out.data());
        EXPECT_TRUE(same_bits(out.values(), expected)) << "inverse";
      }
      for (const int32_T stride : {1, 3}) {
        const size_t parts = static_cast<size_t>(stride) * (size - 1) + 1;
        std::vector<double> expected_parts(parts, 0.0);
        scalar.inverse_real_parts(x.data(), count, expected_parts.data(), stride);
        const AtPageEnd<creal_T> in(x, static_cast<size_t>(count));
        const AtPageEnd<double> out(parts);
        ASSERT_MAPPED(in);
        ASSERT_MAPPED(out);
        tested.inverse_real_parts(in.data(), count, out.data(), stride);
        EXPECT_TRUE(same_values(out.values(), expected_parts)) << "real parts, stride " << stride;
      }
    }
  }
}

// The inverse transforms of a wavelet level, its filter spectra, spectra
// and real parts each ending at a page.
TEST_P(PageEnd, WaveletLevelTransforms) {
  for (const int32_T n : kLengths) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    const auto size = static_cast<size_t>(n);
    const auto G = fft_test::random_complex(size, 500 + n);
    const auto H = fft_test::random_complex(size, 600 + n);
    const auto V = fft_test::random_complex(size, 700 + n);
    const auto D = fft_test::random_complex(size, 800 + n);
    const int32_T step = 4 % n;
    wsj::LengthData scalar(n, wsj::KernelSet::kScalar);
    wsj::LengthData tested(n, GetParam());
    const AtPageEnd<creal_T> g(G, size), h(H, size), v(V, size), d(D, size);
    const AtPageEnd<double> out(size);
    ASSERT_MAPPED(g);
    ASSERT_MAPPED(h);
    ASSERT_MAPPED(v);
    ASSERT_MAPPED(d);
    ASSERT_MAPPED(out);

    std::vector<creal_T> next = V;
    std::vector<double> expected(size);
    scalar.inverse_real_parts(wsj::AnalysisLevel{G.data(), H.data(), next.data(), step}, expected.data(), 1);
    tested.inverse_real_parts(wsj::AnalysisLevel{g.data(), h.data(), v.data(), step}, out.data(), 1);
    EXPECT_TRUE(same_values(out.values(), expected)) << "analysis";
    EXPECT_TRUE(same_bits(v.values(), next)) << "the next scaling spectrum";

    scalar.inverse_real_parts(wsj::SynthesisLevel{G.data(), H.data(), V.data(), D.data(), step}, expected.data(), 1);
    const AtPageEnd<creal_T> s(V, size);
    ASSERT_MAPPED(s);
    tested.inverse_real_parts(wsj::SynthesisLevel{g.data(), h.data(), s.data(), d.data(), step}, out.data(), 1);
    EXPECT_TRUE(same_values(out.values(), expected)) << "synthesis";
  }
}

// The vector kernels on their own, with the plan's arrays at page ends as
// well: the split transform of short inputs into a buffer of exactly its
// capacity, and the Bluestein convolutions with the chirp's halves and
// spectrum at page ends, against the same kernel on ordinary arrays.
TEST_P(PageEnd, VectorKernelsWithTheirTables) {
  const wsj::VectorKernels *kernels = wsj::vector_kernels_of(GetParam());
  if (kernels == nullptr) GTEST_SKIP() << "the scalar set has no vector kernels";
  for (const int32_T n : {40, 100, 1501}) {
    const int32_T length = wsj::bluestein_length(n);
    SCOPED_TRACE(testing::Message() << "n " << n << ", length " << length);
    const auto size = static_cast<size_t>(n);
    const fft_test::VectorTables tables(length);
    const wsj::TwiddlePlan &plan = tables.plan;
    const auto capacity = static_cast<size_t>(wsj::split_capacity(length));

    const fft_test::VectorChirp chirp(kernels, n, length, plan, true);
    const std::vector<creal_T> &w = chirp.w;
    for (const int32_T count : counts_of(n)) {
      SCOPED_TRACE(testing::Message() << "count " << count);
      std::vector<real_T> expected(capacity);
      kernels->transform_split(w.data(), count, length, plan, expected.data());
      const AtPageEnd<creal_T> in(w, static_cast<size_t>(count));
      const AtPageEnd<real_T> out(capacity);
      ASSERT_MAPPED(in);
      ASSERT_MAPPED(out);
      kernels->transform_split(in.data(), count, length, plan, out.data());
      EXPECT_TRUE(same_values(out.values(), expected)) << "split transform";
    }

    const AtPageEnd<real_T> half_re(chirp.re, size), half_im(chirp.im, size),
        product(chirp.spectrum, chirp.spectrum.size());
    ASSERT_MAPPED(half_re);
    ASSERT_MAPPED(half_im);
    ASSERT_MAPPED(product);
    std::vector<real_T> scratch(capacity), convolution(capacity);
    const wsj::ChirpConvolution ordinary = chirp.convolution(plan, scratch.data(), convolution.data());
    wsj::ChirpConvolution guarded = ordinary;
    guarded.chirp_re = half_re.data();
    guarded.chirp_im = half_im.data();
    guarded.chirp_spectrum = product.data();
    const auto x = fft_test::random_complex(size, 900 + n);
    const auto real_x = reference::Random(1000 + n).uniform_vector(n);
    for (const int32_T count : counts_of(n)) {
      SCOPED_TRACE(testing::Message() << "count " << count);
      std::vector<creal_T> expected(size);
      const AtPageEnd<creal_T> out(size);
      ASSERT_MAPPED(out);
      kernels->convolve_complex(ordinary, x.data(), count, expected.data());
      {
        const AtPageEnd<creal_T> in(x, static_cast<size_t>(count));
        ASSERT_MAPPED(in);
        kernels->convolve_complex(guarded, in.data(), count, out.data());
        EXPECT_TRUE(same_bits(out.values(), expected)) << "complex input";
      }
      kernels->convolve_real(ordinary, real_x.data(), count, expected.data());
      {
        const AtPageEnd<real_T> in(real_x, static_cast<size_t>(count));
        ASSERT_MAPPED(in);
        kernels->convolve_real(guarded, in.data(), count, out.data());
        EXPECT_TRUE(same_bits(out.values(), expected)) << "real input";
      }
      std::vector<real_T> expected_parts(size);
      kernels->convolve_complex_real_parts(ordinary, x.data(), count, expected_parts.data(), 1);
      {
        const AtPageEnd<creal_T> in(x, static_cast<size_t>(count));
        const AtPageEnd<real_T> parts(size);
        ASSERT_MAPPED(in);
        ASSERT_MAPPED(parts);
        kernels->convolve_complex_real_parts(guarded, in.data(), count, parts.data(), 1);
        EXPECT_TRUE(same_values(parts.values(), expected_parts)) << "real parts";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KernelSets, PageEnd, testing::ValuesIn(wsj::kKernelSets), fft_test::kernel_set_test_name);

}  // namespace
