// Timing of one denoising call and of each transform family.
//
//   build/host/bench/wsj_bench --benchmark_repetitions=10
//
// Beside the library itself the run times four yardsticks: FFTW 3's complex
// transforms of 4096 and 2^20 points (when FFTW was found at build time), the
// reference configuration of the library (built with WSJ_UNCACHED:
// everything recomputed on every call, scalar kernel), this build on its
// 128-bit kernels only (WSJ_NARROW_KERNELS, the kernels arm64 phones run),
// and the library of a previous commit (configured with
// WSJ_PREVIOUS_COMMIT), the last three loaded as modules into this process.
// With repetitions, the ratios of the medians are printed at the end.
//
// Not part of the test run: the figures depend on the machine.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"
#include "wavelet_smooth_jni/blocks.h"

#ifdef WSJ_BENCH_FFTW
#include "fftw_yardstick.h"
#endif

namespace {

// Samples of one spectrum.
constexpr int kSamples = RAMAN_DENOISE_SAMPLES;
// The longest run-time transform length.
constexpr int kLongRunTime = 1 << 20;

std::vector<double> spectrum() { return synthetic::make(7).noisy; }

void BM_raman_denoise(benchmark::State &state) {
  const auto input = spectrum();
  std::vector<double> work(input.size()), out(input.size());
  for (auto _ : state) {
    work = input;
    raman_denoise(work.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_raman_denoise)->Unit(benchmark::kMillisecond);

// raman_denoise of a build loaded as a module (RTLD_LOCAL: its names do not
// mix with those of the library linked into this program; `flags` may add
// RTLD_DEEPBIND), or null.
using Denoise = void (*)(double *, double *);
Denoise module_denoise(const char *path, int flags = 0) {
  void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL | flags);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Denoise>(dlsym(module, "raman_denoise"));
}

void time_denoise(benchmark::State &state, Denoise denoise, const char *missing) {
  if (denoise == nullptr) {
    state.SkipWithError(missing);
    return;
  }
  const auto input = spectrum();
  std::vector<double> work(input.size()), out(input.size());
  for (auto _ : state) {
    work = input;
    denoise(work.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
}

// The reference configuration (built from these sources).
void BM_raman_denoise_uncached(benchmark::State &state) {
#ifdef WSJ_UNCACHED_MODULE
  static const Denoise denoise = module_denoise(WSJ_UNCACHED_MODULE);
#else
  const Denoise denoise = nullptr;
#endif
  time_denoise(state, denoise, "reference module not found");
}
BENCHMARK(BM_raman_denoise_uncached)->Unit(benchmark::kMillisecond);

// This build with the 128-bit kernels wherever the processor runs wider
// ones: the kernels of arm64 phones, beside those this processor runs.
void BM_raman_denoise_narrow(benchmark::State &state) {
#ifdef WSJ_NARROW_MODULE
  static const Denoise denoise = module_denoise(WSJ_NARROW_MODULE);
#else
  const Denoise denoise = nullptr;
#endif
  time_denoise(state, denoise, "128-bit module not found");
}
BENCHMARK(BM_raman_denoise_narrow)->Unit(benchmark::kMillisecond);

// The library of the previous commit.
void BM_raman_denoise_previous(benchmark::State &state) {
#ifdef WSJ_PREVIOUS_MODULE
  static const Denoise denoise = module_denoise(WSJ_PREVIOUS_MODULE);
#else
  const Denoise denoise = nullptr;
#endif
  time_denoise(state, denoise, "no previous build (configure with -DWSJ_PREVIOUS_COMMIT=<commit>)");
}
BENCHMARK(BM_raman_denoise_previous)->Unit(benchmark::kMillisecond);

// The same sources with the library's internal calls bound in other ways
// (bench/CMakeLists.txt, WSJ_BENCH_BINDINGS).
#ifndef WSJ_BINDING_INTERPOSABLE_MODULE
#define WSJ_BINDING_INTERPOSABLE_MODULE nullptr
#define WSJ_BINDING_SYMBOLIC_FUNCTIONS_MODULE nullptr
#define WSJ_BINDING_PROTECTED_MODULE nullptr
#endif
void time_binding(benchmark::State &state, const char *path, int flags) {
  const Denoise denoise = path == nullptr ? nullptr : module_denoise(path, flags);
  time_denoise(state, denoise, "no such module (configure with -DWSJ_BENCH_BINDINGS=ON)");
}
void BM_raman_denoise_interposable(benchmark::State &state) {
  time_binding(state, WSJ_BINDING_INTERPOSABLE_MODULE, RTLD_DEEPBIND);
}
void BM_raman_denoise_symbolic_functions(benchmark::State &state) {
  time_binding(state, WSJ_BINDING_SYMBOLIC_FUNCTIONS_MODULE, 0);
}
void BM_raman_denoise_protected(benchmark::State &state) {
  time_binding(state, WSJ_BINDING_PROTECTED_MODULE, 0);
}
BENCHMARK(BM_raman_denoise_interposable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raman_denoise_symbolic_functions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raman_denoise_protected)->Unit(benchmark::kMillisecond);

#ifdef WSJ_BENCH_FFTW
// FFTW's complex double transform of n points, out of place, measured plan.
void BM_fftw(benchmark::State &state) { time_fftw(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_fftw)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fftw)->Arg(kLongRunTime)->Unit(benchmark::kMillisecond);
#endif

void BM_fft_1501_forward(benchmark::State &state) {
  const auto input = spectrum();
  std::vector<creal_T> out(kSamples);
  for (auto _ : state) {
    b_fft(input.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_fft_1501_forward)->Unit(benchmark::kMicrosecond);

void BM_fft_1501_inverse(benchmark::State &state) {
  std::vector<creal_T> spectrum_in(kSamples), out(kSamples);
  const auto input = spectrum();
  b_fft(input.data(), spectrum_in.data());
  for (auto _ : state) {
    ifft(spectrum_in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_fft_1501_inverse)->Unit(benchmark::kMicrosecond);

// The library's transform of 4096 complex values (forward twiddles; this
// kernel also scales its result by 1/4096).
void BM_radix2_4096(benchmark::State &state) {
  std::vector<creal_T> x(4096), y(4096);
  const auto input = synthetic::make(8).noisy;
  for (int i = 0; i < 4096; ++i) x[i] = {input[i % kSamples], 0.0};
  for (auto _ : state) {
    b_r2br_r2dit_trig(x.data(), dv2, dv3, y.data());
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_radix2_4096)->Unit(benchmark::kMicrosecond);

// Real samples of a spectrum repeated to n values.
std::vector<double> repeated_spectrum(int n) {
  const auto input = spectrum();
  std::vector<double> values(n);
  for (int i = 0; i < n; ++i) values[i] = input[i % kSamples];
  return values;
}

// Run-time length transforms: forward and inverse of a row of n values.
void BM_fft_runtime(benchmark::State &state) {
  const int32_T n = static_cast<int32_T>(state.range(0));
  std::vector<double> values = repeated_spectrum(n);
  int32_T size[2] = {1, n};
  DynArray_real_T row{values.data(), size, n, 2, false};
  DynArray_creal_T *forward = nullptr, *back = nullptr;
  emxInit_creal_T(&forward, 2);
  emxInit_creal_T(&back, 2);
  for (auto _ : state) {
    e_fft(&row, forward);
    b_ifft(forward, back);
    benchmark::DoNotOptimize(back->data);
  }
  emxFree_creal_T(&forward);
  emxFree_creal_T(&back);
}
BENCHMARK(BM_fft_runtime)->Arg(1024)->Arg(kSamples)->Unit(benchmark::kMicrosecond);

// The forward run-time transform of one long row, repeated (the length's
// tables are made once and kept), beside FFTW's transform of that length.
void BM_fft_runtime_forward(benchmark::State &state) {
  const int32_T n = static_cast<int32_T>(state.range(0));
  std::vector<double> values = repeated_spectrum(n);
  int32_T size[2] = {1, n};
  DynArray_real_T row{values.data(), size, n, 2, false};
  DynArray_creal_T *forward = nullptr;
  emxInit_creal_T(&forward, 2);
  for (auto _ : state) {
    e_fft(&row, forward);
    benchmark::DoNotOptimize(forward->data);
  }
  emxFree_creal_T(&forward);
}
BENCHMARK(BM_fft_runtime_forward)->Arg(kLongRunTime)->Unit(benchmark::kMillisecond);

void BM_modwt_10_levels(benchmark::State &state) {
  const auto input = spectrum();
  std::vector<double> w(11 * kSamples);
  for (auto _ : state) {
    modwt(input.data(), w.data());
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_modwt_10_levels)->Unit(benchmark::kMicrosecond);

void BM_modwt_4_levels_round_trip(benchmark::State &state) {
  const auto input = spectrum();
  std::vector<double> w(5 * kSamples), x(kSamples);
  for (auto _ : state) {
    b_modwt(input.data(), w.data());
    b_imodwt(w.data(), x.data());
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_modwt_4_levels_round_trip)->Unit(benchmark::kMicrosecond);

void BM_modwt_runtime_round_trip(benchmark::State &state) {
  auto input = spectrum();
  int32_T size[2] = {1, kSamples};
  DynArray_real_T row{input.data(), size, kSamples, 2, false};
  std::vector<double> w(5 * kSamples), x(kSamples);
  int32_T w_size[2], x_size[2];
  for (auto _ : state) {
    c_modwt(&row, w.data(), w_size);
    int32_T matrix_size[2] = {w_size[0], w_size[1]};
    DynArray_real_T matrix{w.data(), matrix_size, 5 * kSamples, 2, false};
    c_imodwt(&matrix, x.data(), x_size);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_modwt_runtime_round_trip)->Unit(benchmark::kMicrosecond);

// Console output plus, at the end, the ratios the documentation's
// performance figures quote (docs/quality-and-performance.md; medians of the
// repetitions).
class RatioReporter : public MedianReporter {
 protected:
  void print_ratios() const override {
#ifdef WSJ_PREVIOUS_COMMIT
    std::printf("previous build: commit %s\n", WSJ_PREVIOUS_COMMIT);
#endif
    ratio("raman_denoise, previous build / this build", "BM_raman_denoise_previous", "BM_raman_denoise");
    ratio("raman_denoise, reference / this build", "BM_raman_denoise_uncached", "BM_raman_denoise");
    ratio("raman_denoise, 128-bit kernels / this build", "BM_raman_denoise_narrow", "BM_raman_denoise");
    ratio("raman_denoise, interposable calls / this build", "BM_raman_denoise_interposable", "BM_raman_denoise");
    ratio("raman_denoise, -Bsymbolic-functions / this build", "BM_raman_denoise_symbolic_functions",
          "BM_raman_denoise");
    ratio("raman_denoise, protected names / this build", "BM_raman_denoise_protected", "BM_raman_denoise");
    ratio("raman_denoise / FFTW 4096-point transform", "BM_raman_denoise", "BM_fftw/4096");
    ratio("4096-point transform, this library / FFTW", "BM_radix2_4096", "BM_fftw/4096");
    ratio("2^20-point run-time transform, this library / FFTW", "BM_fft_runtime_forward/1048576",
          "BM_fftw/1048576");
  }
};

}  // namespace

int main(int argc, char **argv) { return run_benchmarks<RatioReporter>(argc, argv); }
