// Spectra per second on several threads, and memory after many calls.
//
//   build/host/bench/throughput [--repeat R] [--seconds S] [--memory-calls N]
//                               [--compare OTHER_LIBRARY.so] [--only TABLES]
//
// Prints Markdown tables:
//   - one-thread latency of raman_denoise (and of raman_denoise from another
//     build of the library, loaded with dlopen, measured in the same run,
//     interleaved, when --compare is given);
//   - raman_denoise_batch on 1, 2, 4, 8 and all threads: spectra per second
//     and the speed-up over one thread;
//   - as many threads each calling raman_denoise in a loop for S seconds:
//     spectra per second, speed-up, and the slowest and fastest thread's own
//     rate (a fair library keeps them close);
//   - heap in use and peak resident memory after one call, after one call on
//     every thread at once, and after N more calls (batch on all threads and
//     concurrent calls, half each).
// --only picks some of the tables (memory, latency, batch, concurrent).
// Every figure is the median of R runs.  Not part of the test run: the
// figures depend on the machine and its load (check `uptime` first).
#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

constexpr int kN = RAMAN_DENOISE_SAMPLES;
constexpr int kDistinctSpectra = 64;

using Clock = std::chrono::steady_clock;
using Denoise = void (*)(double *, double *);

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// kDistinctSpectra synthetic spectra, one after the other.
const std::vector<double> &spectra() {
  static const std::vector<double> all = [] {
    std::vector<double> v;
    for (int k = 0; k < kDistinctSpectra; ++k) {
      const auto s = synthetic::make(500 + static_cast<std::uint64_t>(k), 0.5 + 0.1 * k).noisy;
      v.insert(v.end(), s.begin(), s.end());
    }
    return v;
  }();
  return all;
}

// A batch input of `count` spectra, cycling through the distinct ones.
std::vector<double> batch_input(int64_t count) {
  std::vector<double> in(static_cast<std::size_t>(count) * kN);
  for (int64_t k = 0; k < count; ++k) {
    std::memcpy(&in[static_cast<std::size_t>(k) * kN], &spectra()[static_cast<std::size_t>(k % kDistinctSpectra) * kN],
                sizeof(double) * kN);
  }
  return in;
}

// Milliseconds per call of `denoise`, over `calls` calls.
double latency_ms(Denoise denoise, int calls) {
  std::vector<double> work(kN), out(kN);
  const auto start = Clock::now();
  for (int call = 0; call < calls; ++call) {
    std::memcpy(work.data(), &spectra()[static_cast<std::size_t>(call % kDistinctSpectra) * kN], sizeof(double) * kN);
    denoise(work.data(), out.data());
  }
  return 1e3 * seconds_since(start) / calls;
}

// Spectra per second of one batch of `count` spectra on `threads` threads.
double batch_rate(int threads, int64_t count) {
  const std::vector<double> in = batch_input(count);
  std::vector<double> out(in.size());
  raman_denoise_batch_options options{};
  options.threads = threads;
  const auto start = Clock::now();
  if (raman_denoise_batch(in.data(), count, out.data(), nullptr, &options, nullptr) != RAMAN_DENOISE_OK) {
    std::fprintf(stderr, "raman_denoise_batch failed\n");
    std::exit(1);
  }
  return static_cast<double>(count) / seconds_since(start);
}

struct ConcurrentRates {
  double total;    // spectra per second, all threads
  double slowest;  // one thread's own rate
  double fastest;
};

// `threads` threads each calling raman_denoise in a loop for `seconds`.
ConcurrentRates concurrent_rates(int threads, double seconds) {
  std::atomic<int> ready{0};
  std::atomic<bool> stop{false};
  std::vector<long> calls(static_cast<std::size_t>(threads), 0);
  std::vector<double> elapsed(static_cast<std::size_t>(threads), 0.0);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::vector<double> work(kN), out(kN);
      ready.fetch_add(1);
      while (ready.load() < threads) std::this_thread::yield();
      const auto start = Clock::now();
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        std::memcpy(work.data(), &spectra()[static_cast<std::size_t>((n + t) % kDistinctSpectra) * kN],
                    sizeof(double) * kN);
        raman_denoise(work.data(), out.data());
        ++n;
      }
      calls[static_cast<std::size_t>(t)] = n;
      elapsed[static_cast<std::size_t>(t)] = seconds_since(start);
    });
  }
  while (ready.load() < threads) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto &thread : pool) thread.join();
  ConcurrentRates r{0.0, 1e300, 0.0};
  for (int t = 0; t < threads; ++t) {
    const double rate = static_cast<double>(calls[static_cast<std::size_t>(t)]) / elapsed[static_cast<std::size_t>(t)];
    r.total += rate;
    r.slowest = std::min(r.slowest, rate);
    r.fastest = std::max(r.fastest, rate);
  }
  return r;
}

struct Memory {
  double heap_mb;  // bytes in use by malloc (small blocks and mapped ones)
  double peak_rss_mb;
};

Memory memory_now() {
  const struct mallinfo2 info = mallinfo2();
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return {static_cast<double>(info.uordblks + info.hblkhd) / 1e6, static_cast<double>(usage.ru_maxrss) / 1e3};
}

std::vector<int> thread_counts(int all) {
  std::vector<int> counts;
  for (const int t : {1, 2, 4, 8}) {
    if (t < all) counts.push_back(t);
  }
  counts.push_back(all);
  return counts;
}

// The other build binds its own symbols first (RTLD_DEEPBIND): its
// raman_denoise runs its own building blocks, not this build's.
Denoise other_library(const char *path) {
  void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    std::exit(2);
  }
  return reinterpret_cast<Denoise>(dlsym(module, "raman_denoise"));
}

// Many calls: half through the batch on every thread (in place, 256
// spectra at a time), half as concurrent lone calls on as many threads.
void many_calls(long calls, int threads) {
  const int64_t batch_calls = calls / 2;
  std::vector<double> chunk(256 * static_cast<std::size_t>(kN));
  for (int64_t done = 0; done < batch_calls;) {
    const int64_t count = std::min<int64_t>(batch_calls - done, 256);
    for (int64_t k = 0; k < count; ++k) {
      std::memcpy(&chunk[static_cast<std::size_t>(k) * kN],
                  &spectra()[static_cast<std::size_t>((done + k) % kDistinctSpectra) * kN], sizeof(double) * kN);
    }
    raman_denoise_batch(chunk.data(), count, chunk.data(), nullptr, nullptr, nullptr);
    done += count;
  }
  std::atomic<long> left{calls - batch_calls};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::vector<double> work(kN), result(kN);
      for (long n = 0; left.fetch_sub(1) > 0; ++n) {
        std::memcpy(work.data(), &spectra()[static_cast<std::size_t>((n + t) % kDistinctSpectra) * kN],
                    sizeof(double) * kN);
        raman_denoise(work.data(), result.data());
      }
    });
  }
  for (auto &thread : pool) thread.join();
}

void memory_table(long calls, int all, const Memory &after_one) {
  many_calls(2 * all, all);
  const Memory after_all_threads = memory_now();
  many_calls(calls, all);
  const Memory after_many = memory_now();
  std::printf("\nMemory (heap in use by malloc; peak resident set of the process):\n\n");
  std::printf("| after | heap MB | peak RSS MB |\n|---|---|---|\n");
  std::printf("| one call | %.2f | %.1f |\n", after_one.heap_mb, after_one.peak_rss_mb);
  std::printf("| calls on %d threads at once | %.2f | %.1f |\n", all, after_all_threads.heap_mb,
              after_all_threads.peak_rss_mb);
  std::printf("| %ld more calls | %.2f | %.1f |\n", calls, after_many.heap_mb, after_many.peak_rss_mb);
  if (all > 1) {
    std::printf("\nHeap per further concurrent call: %.0f KB\n",
                1e3 * (after_all_threads.heap_mb - after_one.heap_mb) / (all - 1));
  }
}

void latency_table(int repeat, const char *compare) {
  const Denoise other = compare != nullptr ? other_library(compare) : nullptr;
  if (other != nullptr) latency_ms(other, 3);
  std::vector<double> mine, theirs;
  for (int r = 0; r < repeat; ++r) {
    mine.push_back(latency_ms(raman_denoise, 100));
    if (other != nullptr) theirs.push_back(latency_ms(other, 100));
  }
  std::printf("\nOne thread, %d runs of 100 calls%s, median:\n\n", repeat, other != nullptr ? " each, interleaved" : "");
  std::printf("| build | ms per call |\n|---|---|\n");
  std::printf("| this build | %.3f |\n", median(mine));
  if (other != nullptr) {
    std::printf("| %s | %.3f |\n", compare, median(theirs));
    std::printf("| ratio this / other | %.3f |\n", median(mine) / median(theirs));
  }
}

void batch_table(int repeat, int all) {
  std::printf("\nraman_denoise_batch, %d runs of 300 spectra per thread, median:\n\n", repeat);
  std::printf("| threads | spectra/s | speed-up |\n|---|---|---|\n");
  double one = 0.0;
  for (const int threads : thread_counts(all)) {
    std::vector<double> rates;
    for (int r = 0; r < repeat; ++r) rates.push_back(batch_rate(threads, 300L * threads));
    const double rate = median(rates);
    if (threads == 1) one = rate;
    std::printf("| %d | %.0f | %.2f |\n", threads, rate, rate / one);
  }
}

void concurrent_table(int repeat, double seconds, int all) {
  std::printf("\nConcurrent raman_denoise calls, %d runs of %.1f s, median:\n\n", repeat, seconds);
  std::printf("| threads | spectra/s | speed-up | slowest thread /s | fastest thread /s |\n|---|---|---|---|---|\n");
  double one = 0.0;
  for (const int threads : thread_counts(all)) {
    std::vector<double> total, slowest, fastest;
    for (int r = 0; r < repeat; ++r) {
      const ConcurrentRates c = concurrent_rates(threads, seconds);
      total.push_back(c.total);
      slowest.push_back(c.slowest);
      fastest.push_back(c.fastest);
    }
    if (threads == 1) one = median(total);
    std::printf("| %d | %.0f | %.2f | %.0f | %.0f |\n", threads, median(total), median(total) / one, median(slowest),
                median(fastest));
  }
}

}  // namespace

int main(int argc, char **argv) {
  int repeat = 5;
  double seconds = 2.0;
  long memory_calls = 100000;
  const char *compare = nullptr;
  std::string only = "memory,latency,batch,concurrent";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--repeat" && has_value) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--seconds" && has_value) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--memory-calls" && has_value) {
      memory_calls = std::atol(argv[++i]);
    } else if (arg == "--compare" && has_value) {
      compare = argv[++i];
    } else if (arg == "--only" && has_value) {
      only = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--repeat R] [--seconds S] [--memory-calls N] [--compare LIBRARY.so]\n"
                   "       [--only memory,latency,batch,concurrent]\n",
                   argv[0]);
      return 2;
    }
  }
  const auto wanted = [&](const char *part) { return only.find(part) != std::string::npos; };
  const int all = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));

  // Warm-up: the transforms' kept data, one workspace of each kind.
  latency_ms(raman_denoise, 3);
  const Memory after_one = memory_now();

  if (wanted("memory")) memory_table(memory_calls, all, after_one);
  if (wanted("latency")) latency_table(repeat, compare);
  if (wanted("batch")) batch_table(repeat, all);
  if (wanted("concurrent")) concurrent_table(repeat, seconds, all);
  return 0;
}
