// The inverse transforms of a wavelet level formed as they read their input
// (fft/filter_products.h) against the level's products made first, from
// their definition, and transformed back whole: the same bits, on every
// kernel set, for fixed and run-time lengths, both routes, several levels
// and strides of output.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fft/filter_products.h"
#include "fft/kernel_sets.h"
#include "fft/transform_plans.h"
#include "support.h"

namespace {

using LevelProducts = fft_test::OnEveryKernelSet;

// 2^(level-1) mod n, the upsampling stride of a level.
int32_T stride_of(int32_T level, int32_T n) {
  int64_t stride = 1 % n;
  for (int32_T j = 1; j < level; ++j) stride = 2 * stride % n;
  return static_cast<int32_T>(stride);
}

// A level's filter value k: F[(k stride) mod n].
creal_T upsampled(const std::vector<creal_T> &F, size_t k, int32_T stride) {
  return F[k * static_cast<size_t>(stride) % F.size()];
}
// (p + qi)(r + si) = (pr - qs) + (ps + qr)i and conj(p + qi)(r + si) =
// (pr + qs) + (ps - qr)i, each product rounded on its own.
creal_T times(const creal_T &f, const creal_T &v) {
  return {f.re * v.re - f.im * v.im, f.re * v.im + f.im * v.re};
}
creal_T conj_times(const creal_T &f, const creal_T &v) {
  return {f.re * v.re + f.im * v.im, f.re * v.im - f.im * v.re};
}

bool same_real_parts(const std::vector<double> &got, const std::vector<creal_T> &whole, int32_T stride) {
  for (size_t k = 0; k < whole.size(); ++k) {
    if (std::memcmp(&got[k * static_cast<size_t>(stride)], &whole[k].re, sizeof(double)) != 0) return false;
  }
  return true;
}

// Lengths of both routes (powers of two are transformed directly) around
// the vector kernels' shortest plan, and the spectrum length.
constexpr int32_T kLengths[] = {8, 13, 32, 33, 64, 100, 257, 1024, 1500, 1501};

TEST_P(LevelProducts, AnalysisEqualsProductsThenInverse) {
  for (const int32_T n : kLengths) {
    const auto G = fft_test::random_complex(n, 10 + n);
    const auto H = fft_test::random_complex(n, 20 + n);
    for (const int32_T level : {1, 2, 3, 11}) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", level " << level);
      const auto V0 = fft_test::random_complex(n, 30 + n + level);
      // Both products first, then the whole inverse.
      const int32_T stride = stride_of(level, n);
      std::vector<creal_T> V = V0, W(n), whole(n);
      for (size_t k = 0; k < V.size(); ++k) {
        W[k] = times(upsampled(H, k, stride), V0[k]);
        V[k] = times(upsampled(G, k, stride), V0[k]);
      }
      wsj::LengthData(n, GetParam()).inverse(W.data(), n, whole.data());
      // Formed as read, the real parts five values apart.
      std::vector<creal_T> fused_V = V0;
      std::vector<double> parts(static_cast<size_t>(5 * n));
      const wsj::AnalysisLevel analysis = {G.data(), H.data(), fused_V.data(), stride};
      wsj::LengthData(n, GetParam()).inverse_real_parts(analysis, parts.data(), 5);
      EXPECT_TRUE(same_real_parts(parts, whole, 5));
      EXPECT_TRUE(fft_test::same_bits(fused_V, V)) << "the next scaling spectrum";
    }
  }
}

TEST_P(LevelProducts, SynthesisEqualsProductsThenInverse) {
  for (const int32_T n : kLengths) {
    const auto G = fft_test::random_complex(n, 40 + n);
    const auto H = fft_test::random_complex(n, 50 + n);
    for (const int32_T level : {1, 4, 10}) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", level " << level);
      const auto S = fft_test::random_complex(n, 60 + n + level);
      const auto D = fft_test::random_complex(n, 70 + n + level);
      const int32_T stride = stride_of(level, n);
      std::vector<creal_T> sum(n), whole(n);
      for (size_t k = 0; k < sum.size(); ++k) {
        const creal_T smooth = conj_times(upsampled(G, k, stride), S[k]);
        const creal_T detail = conj_times(upsampled(H, k, stride), D[k]);
        sum[k] = {smooth.re + detail.re, smooth.im + detail.im};
      }
      wsj::LengthData(n, GetParam()).inverse(sum.data(), n, whole.data());
      std::vector<double> parts(static_cast<size_t>(n));
      const wsj::SynthesisLevel synthesis = {G.data(), H.data(), S.data(), D.data(), stride};
      wsj::LengthData(n, GetParam()).inverse_real_parts(synthesis, parts.data(), 1);
      EXPECT_TRUE(same_real_parts(parts, whole, 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KernelSets, LevelProducts, testing::ValuesIn(wsj::kKernelSets), fft_test::kernel_set_test_name);

}  // namespace
