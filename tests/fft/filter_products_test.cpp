// The inverse transforms of a wavelet level formed as they read their input
// (fft/filter_products.h) against the level's products made first by the
// wavelet family's own loops (wavelet/modwt_kernels.h) and transformed
// back: the same bits, on every kernel set, for fixed and run-time lengths,
// both routes, several levels and strides of output.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fft/filter_products.h"
#include "fft/kernel_sets.h"
#include "fft/transform_plans.h"
#include "support.h"
#include "wavelet/modwt_kernels.h"

namespace {

using LevelProducts = fft_test::OnEveryKernelSet;

// 2^(level-1) mod n, the upsampling stride of a level.
int32_T stride_of(int32_T level, int32_T n) {
  int64_t stride = 1 % n;
  for (int32_T j = 1; j < level; ++j) stride = 2 * stride % n;
  return static_cast<int32_T>(stride);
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
      // The wavelet family's way: both products, then the inverse.
      std::vector<creal_T> V = V0, W(n), whole(n);
      wsj::analysis_level(G.data(), H.data(), V.data(), W.data(), n, wsj::UpsampledIndex(level, n));
      wsj::LengthData(n, GetParam()).inverse(W.data(), n, whole.data());
      // Formed as read, the real parts five values apart.
      std::vector<creal_T> fused_V = V0;
      std::vector<double> parts(static_cast<size_t>(5 * n));
      const wsj::AnalysisLevel analysis = {G.data(), H.data(), fused_V.data(), stride_of(level, n)};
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
      std::vector<creal_T> smooth = S, whole(n);
      wsj::synthesis_level(G.data(), H.data(), smooth.data(), D.data(), n, wsj::UpsampledIndex(level, n));
      wsj::LengthData(n, GetParam()).inverse(smooth.data(), n, whole.data());
      std::vector<double> parts(static_cast<size_t>(n));
      const wsj::SynthesisLevel synthesis = {G.data(), H.data(), S.data(), D.data(), stride_of(level, n)};
      wsj::LengthData(n, GetParam()).inverse_real_parts(synthesis, parts.data(), 1);
      EXPECT_TRUE(same_real_parts(parts, whole, 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KernelSets, LevelProducts, testing::ValuesIn(wsj::kKernelSets), fft_test::kernel_set_test_name);

}  // namespace
