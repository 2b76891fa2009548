// The console reporter of the benchmark programs, which also keeps each
// benchmark's median (of --benchmark_repetitions runs) and, at the end,
// prints ratios of those medians: ratios taken in one run, side by side,
// move far less with the machine's load than the times do.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
        medians_[run.run_name.str()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    print_ratios();
  }

 protected:
  // Called once every benchmark has run.
  virtual void print_ratios() const = 0;

  // "ratio  WHAT  median(a) / median(b)", when both ran.
  void ratio(const std::string &what, const std::string &a, const std::string &b) const {
    const auto x = medians_.find(a);
    const auto y = medians_.find(b);
    if (x == medians_.end() || y == medians_.end() || y->second <= 0.0) return;
    std::printf("ratio  %-52s %8.2f\n", what.c_str(), x->second / y->second);
  }

 private:
  std::map<std::string, double> medians_;  // seconds
};

// Runs the benchmarks the command line selects, with Reporter on the console
// (with another --benchmark_format, the plain reporter, without ratios).
template <class Reporter>
int run_benchmarks(int argc, char **argv) {
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_format=", 0) == 0 && arg != "--benchmark_format=console") console = false;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (console) {
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
