// The native side of bench/web_benchmark.mjs: medians of the times of one
// raman_denoise call, of a batch of 1000 spectra on one thread, and of
// reading a map file with the reader library, as one JSON line:
//   web_side_by_side SPECTRUM_FILE MAP_FILE ROUNDS
// SPECTRUM_FILE holds 1501 numbers, one a line.  The WebAssembly side runs
// the same work through web/src/wavelet-smooth.js.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spectrum_file.h"
#include "wavelet_smooth_jni.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Work>
double milliseconds(Work &&work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string contents(const char *path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: web_side_by_side SPECTRUM_FILE MAP_FILE ROUNDS\n");
    return 2;
  }
  std::vector<double> spectrum;
  std::istringstream numbers(contents(argv[1]));
  for (double value; numbers >> value;) spectrum.push_back(value);
  if (spectrum.size() != RAMAN_DENOISE_SAMPLES) {
    std::fprintf(stderr, "%s: %zu numbers, not %d\n", argv[1], spectrum.size(), RAMAN_DENOISE_SAMPLES);
    return 1;
  }
  const std::string map = contents(argv[2]);
  const int rounds = std::max(1, std::atoi(argv[3]));

  constexpr int kCalls = 200;
  constexpr int kBatch = 1000;
  std::vector<double> in(spectrum), out(RAMAN_DENOISE_SAMPLES);
  std::vector<double> batch(static_cast<std::size_t>(kBatch) * RAMAN_DENOISE_SAMPLES);
  for (int k = 0; k < kBatch; ++k) std::copy(spectrum.begin(), spectrum.end(), batch.begin() + k * RAMAN_DENOISE_SAMPLES);
  std::vector<double> batch_out(batch.size());
  raman_denoise_batch_options one_thread{};
  one_thread.threads = 1;
  std::vector<double> call, batched, read;
  for (int round = 0; round < rounds; ++round) {
    call.push_back(milliseconds([&] {
      for (int k = 0; k < kCalls; ++k) {
        std::copy(spectrum.begin(), spectrum.end(), in.begin());
        raman_denoise(in.data(), out.data());
      }
    }) / kCalls);
    batched.push_back(milliseconds([&] {
      raman_denoise_batch(batch.data(), kBatch, batch_out.data(), nullptr, &one_thread, nullptr);
    }));
    read.push_back(milliseconds([&] {
      const auto table = wsio::read_spectrum_text(map, "map", wsio::ReadOptions{});
      if (!table) std::fprintf(stderr, "%s\n", table.failure().message.c_str());
    }));
  }
  std::printf("{\"oneCallMs\": %.6f, \"batch1000Ms\": %.3f, \"readMapMs\": %.3f}\n", median(call), median(batched),
              median(read));
  return 0;
}
