// Spectra per second of batches that despike before denoising, beside the
// plain batch, in one run (the machine is shared: compare the ratios).
//
//   build/host/bench/despike_throughput [--count C] [--repeat R] [--threads T]
//
// For every despiking mode (off, alone, sequence, map of rows of
// sqrt(C) spectra) and 1 and T threads (default: every online CPU), the
// median of R batches of C spectra (default 512, 3 rounds; the modes
// interleaved round by round): spectra per second, the time relative to the
// plain batch on the same threads, and the speed-up of T threads over one.
// Reports and masks are returned too (raman_denoise_batch_with_report).
// Not part of the test run: the figures depend on the machine and its load.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "spiked_spectra.h"
#include "wavelet_smooth_jni.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Mode {
  const char *name;
  int despike;
};

// Seconds for one batch.
double batch_seconds(const std::vector<double> &in, int64_t count, int despike, int64_t width, int threads) {
  std::vector<double> out(in.size());
  std::vector<raman_denoise_report> reports(static_cast<std::size_t>(count));
  std::vector<std::uint8_t> masks(in.size());
  raman_denoise_batch_options options{};
  options.threads = threads;
  options.despike = despike;
  options.map_width = width;
  const auto start = Clock::now();
  if (raman_denoise_batch_with_report(in.data(), count, out.data(), nullptr, &options, reports.data(), masks.data(),
                                      nullptr) != RAMAN_DENOISE_OK) {
    std::fprintf(stderr, "raman_denoise_batch_with_report failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char **argv) {
  int64_t count = 512;
  int repeat = 3;
  int threads = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--count" && has_value) {
      count = std::atoll(argv[++i]);
    } else if (arg == "--repeat" && has_value) {
      repeat = std::atoi(argv[++i]);
    } else if (arg == "--threads" && has_value) {
      threads = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--count C] [--repeat R] [--threads T]\n", argv[0]);
      return 2;
    }
  }
  if (count < 1 || repeat < 1 || threads < 1) return 2;
  const auto width = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(count))));
  const std::vector<double> in = spiked::scene(static_cast<int>(count), 31);
  const Mode modes[] = {{"off", RAMAN_DENOISE_DESPIKE_OFF},
                        {"alone", RAMAN_DENOISE_DESPIKE_ALONE},
                        {"sequence", RAMAN_DENOISE_DESPIKE_SEQUENCE},
                        {"map", RAMAN_DENOISE_DESPIKE_MAP}};
  const int thread_counts[] = {1, threads};
  // seconds[mode][t]: the rounds of one mode on one thread count.
  std::vector<std::vector<std::vector<double>>> seconds(4, std::vector<std::vector<double>>(2));
  for (int round = 0; round < repeat; ++round) {
    for (int t = 0; t < 2; ++t) {
      for (int m = 0; m < 4; ++m) {
        seconds[m][t].push_back(batch_seconds(in, count, modes[m].despike, width, thread_counts[t]));
      }
    }
  }
  std::printf("%lld spectra (map: rows of %lld), median of %d rounds\n\n", static_cast<long long>(count),
              static_cast<long long>(width), repeat);
  std::printf("| despiking | 1 thread: spectra/s | time vs. off | %d threads: spectra/s | time vs. off | speed-up |\n",
              threads);
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  const double off_one = median(seconds[0][0]);
  const double off_all = median(seconds[0][1]);
  for (int m = 0; m < 4; ++m) {
    const double one = median(seconds[m][0]);
    const double all = median(seconds[m][1]);
    std::printf("| %s | %.0f | %.2f | %.0f | %.2f | %.1f |\n", modes[m].name, static_cast<double>(count) / one,
                one / off_one, static_cast<double>(count) / all, all / off_all, one / all);
  }
  return 0;
}
