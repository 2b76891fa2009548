// Timing of one denoising call and of each transform family.
//
//   build/host/bench/wsj_bench --benchmark_repetitions=10
//
// Beside the library itself the run times two yardsticks: FFTW 3's 4096-point
// complex transform (when FFTW was found at build time) and the reference
// configuration of the library (built with WSJ_UNCACHED: everything
// recomputed on every call, scalar kernel), loaded as a module.  With
// repetitions, the ratios of the medians are printed at the end.
//
// Not part of the test run: the figures depend on the machine.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef WSJ_BENCH_FFTW
#include <fftw3.h>
#endif

#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

// Samples of one spectrum.
constexpr int kSamples = RAMAN_DENOISE_SAMPLES;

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

// raman_denoise of the reference configuration.
using Denoise = void (*)(double *, double *);
Denoise uncached_denoise() {
#ifdef WSJ_UNCACHED_MODULE
  static void *module = dlopen(WSJ_UNCACHED_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (module != nullptr) return reinterpret_cast<Denoise>(dlsym(module, "raman_denoise"));
#endif
  return nullptr;
}

void BM_raman_denoise_uncached(benchmark::State &state) {
  const Denoise denoise = uncached_denoise();
  if (denoise == nullptr) {
    state.SkipWithError("reference module not found");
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
BENCHMARK(BM_raman_denoise_uncached)->Unit(benchmark::kMillisecond);

#ifdef WSJ_BENCH_FFTW
// FFTW's 4096-point complex double transform, out of place, measured plan.
void BM_fftw_4096(benchmark::State &state) {
  fftw_complex *in = fftw_alloc_complex(4096);
  fftw_complex *out = fftw_alloc_complex(4096);
  const fftw_plan plan = fftw_plan_dft_1d(4096, in, out, FFTW_FORWARD, FFTW_MEASURE);
  const auto input = synthetic::make(8).noisy;
  for (int i = 0; i < 4096; ++i) {
    in[i][0] = input[i % kSamples];
    in[i][1] = 0.0;
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}
BENCHMARK(BM_fftw_4096)->Unit(benchmark::kMicrosecond);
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

// Run-time length transforms: forward and inverse of a row of n values.
void BM_fft_runtime(benchmark::State &state) {
  const int32_T n = static_cast<int32_T>(state.range(0));
  const auto input = spectrum();
  std::vector<double> values(input.begin(), input.begin() + n);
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

// Console output plus, at the end, the ratios the README's performance
// figures quote (medians of the repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.str()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    ratio("raman_denoise, reference / this build", "BM_raman_denoise_uncached", "BM_raman_denoise");
    ratio("raman_denoise / FFTW 4096-point transform", "BM_raman_denoise", "BM_fftw_4096");
    ratio("4096-point transform, this library / FFTW", "BM_radix2_4096", "BM_fftw_4096");
  }

 private:
  void ratio(const char *what, const std::string &a, const std::string &b) const {
    const auto x = medians_.find(a);
    const auto y = medians_.find(b);
    if (x == medians_.end() || y == medians_.end() || y->second <= 0.0) return;
    std::printf("ratio  %-44s %8.2f\n", what, x->second / y->second);
  }
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char **argv) {
  // Another output format asked for: the plain reporter, without ratios.
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_format=", 0) == 0 && arg != "--benchmark_format=console") console = false;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (console) {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
