// Timing of the transform kernels set by set (scalar, 128-bit, 256-bit)
// beside FFTW 3 in one process: the 4096-point transform of the stored
// tables (as b_r2br_r2dit_trig runs it, scaled by 1/4096) and the
// Bluestein transforms of 1501 points that the denoising runs.
//
//   build/host/bench/kernel_sets --benchmark_repetitions=10
//   (add --benchmark_enable_random_interleaving=true on a busy machine)
//
// With repetitions, the ratios of the medians to FFTW's 4096-point
// transform, and of the 128-bit set to the 256-bit set, are printed at the
// end.  Not part of the test run: the figures depend on the machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fft/kernel_sets.h"
#include "fft/radix2.h"
#include "fft/transform_plans.h"
#include "fft/twiddle_plan.h"
#include "fft/vector_kernels.h"
#include "fftw_yardstick.h"
#include "ratio_reporter.h"
#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni/fft.h"

namespace {

constexpr int32_T kLength = 4096;
constexpr int32_T kSamples = RAMAN_DENOISE_SAMPLES;

// A block of doubles on the kernels' alignment.
struct AlignedDoubles {
  real_T *data;
  explicit AlignedDoubles(int64_t count)
      : data(static_cast<real_T *>(std::aligned_alloc(
            wsj::kSplitAlignment, static_cast<size_t>((count * 8 + wsj::kSplitAlignment - 1) /
                                                      wsj::kSplitAlignment * wsj::kSplitAlignment)))) {}
  ~AlignedDoubles() { std::free(data); }
  AlignedDoubles(const AlignedDoubles &) = delete;
  AlignedDoubles &operator=(const AlignedDoubles &) = delete;
};

wsj::KernelSet set_of(const benchmark::State &state) { return static_cast<wsj::KernelSet>(state.range(0)); }

bool runs(benchmark::State &state) {
  if (wsj::processor_runs(set_of(state))) return true;
  state.SkipWithError("kernel set not built for this processor, or it lacks its instructions");
  return false;
}

std::vector<creal_T> complex_input(int32_T n) {
  const auto input = synthetic::make(8).noisy;
  std::vector<creal_T> x(static_cast<size_t>(n));
  for (int32_T i = 0; i < n; ++i) x[static_cast<size_t>(i)] = {input[static_cast<size_t>(i % kSamples)], 0.0};
  return x;
}

// The 4096-point forward transform on the stored tables, scaled by 1/4096.
void BM_transform_4096(benchmark::State &state) {
  if (!runs(state)) return;
  const wsj::VectorKernels *kernels = wsj::vector_kernels_of(set_of(state));
  std::vector<real_T> values(static_cast<size_t>(wsj::twiddle_plan_values(kLength)));
  wsj::TwiddlePlan plan{};
  wsj::fill_twiddle_plan(kLength, dv2, dv3, values.data(), &plan);
  const AlignedDoubles scratch(wsj::split_capacity(kLength));
  const auto x = complex_input(kLength);
  std::vector<creal_T> y(static_cast<size_t>(kLength));
  constexpr real_T kScale = 1.0 / kLength;
  for (auto _ : state) {
    if (kernels != nullptr) {
      kernels->transform(x.data(), kLength, kLength, plan, false, scratch.data, kScale, y.data());
    } else {
      wsj::radix2_transform(x.data(), kLength, kLength, dv2, dv3, y.data());
      wsj::scale_components(y.data(), kLength, kScale);
    }
    benchmark::DoNotOptimize(y.data());
  }
}

// The forward Bluestein transform of 1501 real samples, and the real parts
// of the inverse of its result (the two the wavelet levels run).
void BM_bluestein_1501(benchmark::State &state) {
  if (!runs(state)) return;
  wsj::LengthData data(kSamples, set_of(state));
  const auto input = synthetic::make(7).noisy;
  std::vector<creal_T> spectrum(kSamples);
  std::vector<real_T> back(kSamples);
  for (auto _ : state) {
    data.forward(input.data(), kSamples, spectrum.data());
    data.inverse_real_parts(spectrum.data(), kSamples, back.data(), 1);
    benchmark::DoNotOptimize(back.data());
  }
}

// FFTW's complex double transform of 4096 points, out of place, measured
// plan.
void BM_fftw_4096(benchmark::State &state) { time_fftw(state, kLength); }

void kernel_sets(benchmark::internal::Benchmark *b) {
  for (const wsj::KernelSet set : wsj::kKernelSets) b->Arg(static_cast<int>(set));
  b->ArgName("set")->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_transform_4096)->Apply(kernel_sets);
BENCHMARK(BM_bluestein_1501)->Apply(kernel_sets);
BENCHMARK(BM_fftw_4096)->Unit(benchmark::kMicrosecond);

// Console output plus, at the end, each set's 4096-point transform over
// FFTW's (medians of the repetitions).
class RatioReporter : public MedianReporter {
 protected:
  void print_ratios() const override {
    for (const wsj::KernelSet set : wsj::kKernelSets) {
      ratio(std::string("4096-point transform, ") + wsj::kernel_set_name(set) + " / FFTW",
            "BM_transform_4096/set:" + std::to_string(static_cast<int>(set)), "BM_fftw_4096");
    }
    // The 128-bit kernels (the phones') beside the widest this processor runs.
    const auto narrow = std::to_string(static_cast<int>(wsj::KernelSet::kNarrow));
    const auto wide = std::to_string(static_cast<int>(wsj::KernelSet::kWide));
    ratio("4096-point transform, 128-bit / 256-bit", "BM_transform_4096/set:" + narrow,
          "BM_transform_4096/set:" + wide);
    ratio("1501-point Bluestein transforms, 128-bit / 256-bit", "BM_bluestein_1501/set:" + narrow,
          "BM_bluestein_1501/set:" + wide);
  }
};

}  // namespace

int main(int argc, char **argv) { return run_benchmarks<RatioReporter>(argc, argv); }
