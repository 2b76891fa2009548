// Every run-time transform length from 1 to 512, forward (real input) and
// inverse (complex input), on every kernel set the processor runs: against
// the long-double DFT, and bit for bit against the scalar kernel set.
#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(KernelSets, EveryLength, testing::ValuesIn(wsj::kKernelSets), fft_test::kernel_set_test_name);

}  // namespace
