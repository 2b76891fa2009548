// Every run-time transform length from 1 to 512, forward (real input) and
// inverse (complex input), on every kernel set the processor runs: against
// the long-double DFT, and bit for bit against the scalar kernel set.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fft/kernel_sets.h"
#include "fft/transform_plans.h"
#include "support.h"

namespace {

constexpr int32_T kLongest = 512;

std::vector<double> real_input(int32_T n) { return reference::Random(1000 + n).uniform_vector(n); }
std::vector<creal_T> complex_input(int32_T n) { return fft_test::random_complex(n, 2000 + n); }

// The long-double DFTs of the inputs, made once per process for all sets.
const std::vector<reference::ComplexL> &forward_oracle(int32_T n) {
  static std::vector<std::vector<reference::ComplexL>> oracles(kLongest + 1);
  if (oracles[n].empty()) oracles[n] = reference::dft_real(real_input(n), n);
  return oracles[n];
}
const std::vector<reference::ComplexL> &inverse_oracle(int32_T n) {
  static std::vector<std::vector<reference::ComplexL>> oracles(kLongest + 1);
  if (oracles[n].empty()) oracles[n] = reference::dft(fft_test::widen(complex_input(n)), n, true);
  return oracles[n];
}

std::vector<creal_T> forward(int32_T n, wsj::KernelSet set) {
  const auto x = real_input(n);
  std::vector<creal_T> y(n);
  wsj::LengthData(n, set).forward(x.data(), n, y.data());
  return y;
}
std::vector<creal_T> inverse(int32_T n, wsj::KernelSet set) {
  const auto x = complex_input(n);
  std::vector<creal_T> y(n);
  wsj::LengthData(n, set).inverse(x.data(), n, y.data());
  return y;
}

using EveryLength = fft_test::OnEveryKernelSet;

TEST_P(EveryLength, ForwardMatchesDirectDft) {
  for (int32_T n = 1; n <= kLongest; ++n) {
    const auto y = forward(n, GetParam());
    ASSERT_LE(fft_test::max_error(y, forward_oracle(n)), fft_test::dft_tolerance(n, fft_test::norm2(real_input(n))))
        << "n = " << n;
    if (GetParam() != wsj::KernelSet::kScalar) {
      ASSERT_TRUE(fft_test::same_bits(y, forward(n, wsj::KernelSet::kScalar))) << "n = " << n;
    }
  }
}

TEST_P(EveryLength, InverseMatchesDirectDft) {
  for (int32_T n = 1; n <= kLongest; ++n) {
    const auto y = inverse(n, GetParam());
    ASSERT_LE(fft_test::max_error(y, inverse_oracle(n)),
              fft_test::inverse_dft_tolerance(n, fft_test::norm2(complex_input(n))))
        << "n = " << n;
    if (GetParam() != wsj::KernelSet::kScalar) {
      ASSERT_TRUE(fft_test::same_bits(y, inverse(n, wsj::KernelSet::kScalar))) << "n = " << n;
    }
  }
}

// The real parts alone, written `stride` values apart, are those of the whole
// inverse bit for bit; the values between them stay untouched.  Zeros of
// either sign exercise the zero rule, which reads the imaginary part the
// real-part form does not write.
bool real_parts_match(int32_T n, wsj::KernelSet set, const std::vector<creal_T> &x, int32_T stride) {
  std::vector<creal_T> whole(n);
  wsj::LengthData(n, set).inverse(x.data(), n, whole.data());
  const double untouched = -12345.0;
  std::vector<double> parts(static_cast<size_t>(n) * stride, untouched);
  wsj::LengthData(n, set).inverse_real_parts(x.data(), n, parts.data(), stride);
  for (int32_T k = 0; k < n; ++k) {
    if (std::memcmp(&parts[static_cast<size_t>(k) * stride], &whole[k].re, sizeof(double)) != 0) return false;
    for (int32_T gap = 1; gap < stride; ++gap) {
      if (parts[static_cast<size_t>(k) * stride + gap] != untouched) return false;
    }
  }
  return true;
}

TEST_P(EveryLength, InverseRealPartsAreThoseOfTheInverse) {
  for (int32_T n = 1; n <= kLongest; ++n) {
    ASSERT_TRUE(real_parts_match(n, GetParam(), complex_input(n), 1)) << "n = " << n;
    ASSERT_TRUE(real_parts_match(n, GetParam(), complex_input(n), 3)) << "n = " << n << ", stride 3";
  }
  for (const int32_T n : {3, 64, 100, 256, 501}) {
    for (const creal_T zero : {creal_T{0.0, -0.0}, creal_T{-0.0, 0.0}, creal_T{-0.0, -0.0}}) {
      std::vector<creal_T> zeros(n, zero);
      zeros[0] = {1.0, 0.0};  // an impulse among signed zeros
      EXPECT_TRUE(real_parts_match(n, GetParam(), zeros, 2)) << "n = " << n;
      EXPECT_TRUE(real_parts_match(n, GetParam(), std::vector<creal_T>(n, zero), 2)) << "n = " << n << ", zeros";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KernelSets, EveryLength, testing::ValuesIn(wsj::kKernelSets), fft_test::kernel_set_test_name);

}  // namespace
