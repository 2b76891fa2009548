// The exported wavelet functions from several threads at once: each call
// returns the bits of a lone call (their work blocks are never shared).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "reference.h"
#include "run_together.h"
#include "same_bits.h"
#include "wavelet_smooth_jni/blocks.h"

namespace {

using Vector = std::vector<double>;

// The results of one round of every exported wavelet function on x: the
// fixed-length transforms, wden, and the run-time transforms at 1501 and at
// a working length beyond it (heap storage).
std::vector<Vector> every_function(const Vector &x) {
  std::vector<Vector> results;
  Vector w10(11 * 1501), w4(5 * 1501), back(1501), denoised(1501);
  modwt(x.data(), w10.data());
  imodwt(w10.data(), back.data());
  results.push_back(w10);
  results.push_back(back);
  b_modwt(x.data(), w4.data());
  b_imodwt(w4.data(), back.data());
  results.push_back(w4);
  results.push_back(back);
  wden(x.data(), denoised.data());
  results.push_back(denoised);

  Vector signal = x;
  int32_T signal_size[2] = {1, 1501};
  const DynArray_real_T row{signal.data(), signal_size, 1501, 2, false};
  Vector w(5 * 1501), rebuilt(2000);
  int32_T w_size[2], rebuilt_size[2];
  c_modwt(&row, w.data(), w_size);
  const DynArray_real_T matrix{w.data(), w_size, 5 * 1501, 2, false};
  c_imodwt(&matrix, rebuilt.data(), rebuilt_size);
  results.push_back(w);
  results.push_back(rebuilt);

  Vector long_matrix(5 * 2000);
  for (std::size_t i = 0; i < long_matrix.size(); ++i) long_matrix[i] = x[i % 1501];
  int32_T long_size[2] = {5, 2000};
  const DynArray_real_T wide{long_matrix.data(), long_size, 5 * 2000, 2, false};
  c_imodwt(&wide, rebuilt.data(), rebuilt_size);
  results.push_back(rebuilt);
  return results;
}

TEST(ConcurrentWavelet, EveryFunctionEqualsLoneCalls) {
  std::vector<Vector> inputs;
  std::vector<std::vector<Vector>> lone;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    inputs.push_back(reference::Random(seed).uniform_vector(1501, -1.0, 3.0));
    lone.push_back(every_function(inputs.back()));
  }
  std::atomic<int> differing{0};
  run_together(8, [&](int t) {
    for (int round = 0; round < 3; ++round) {
      const std::size_t k = static_cast<std::size_t>(t + round) % inputs.size();
      const auto results = every_function(inputs[k]);
      for (std::size_t r = 0; r < results.size(); ++r) {
        if (!same_bits(results[r], lone[k][r])) differing.fetch_add(1);
      }
    }
  });
  EXPECT_EQ(differing.load(), 0);
}

}  // namespace
