#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "reference.h"
#include "wavelet_smooth_jni/blocks.h"
#include "wavelet_test_support.h"

namespace {

using wavelet_test::cascade_tolerance;
using wavelet_test::kSpectrum;
using wavelet_test::relative_difference;
using wavelet_test::WrappedMatrix;

struct Coefficients {
  std::vector<double> values;
  int32_T size[2];
};

// Marks the output buffers: values the functions leave alone keep it.
constexpr double kUnwritten = -99.0;

constexpr int kLevels = 4;
// The longest signal synthesised below.
constexpr int32_T kLongestSynthesis = 1600;
// Rounding of a four-level cascade at any length up to the spectrum's (the
// model grows with the length; short signals run on a working length of at
// least 8, below 1501 too).
const long double kAnalysisTolerance = cascade_tolerance(kSpectrum, kLevels);

// c_modwt of the values viewed as a rows x columns array, into a buffer with
// room for the largest supported length (the comparisons below take the
// common prefix).
Coefficients analyse(std::vector<double> x, int rows, int columns) {
  WrappedMatrix input(x, rows, columns);
  Coefficients w{std::vector<double>(5 * 1501, kUnwritten), {-1, -1}};
  c_modwt(&input.record, w.values.data(), w.size);
  return w;
}

struct Signal {
  std::vector<double> values;
  int32_T size[2];
};

// c_imodwt into a buffer eight values longer than the signal.
Signal synthesise(std::vector<double> w, int rows, int columns) {
  WrappedMatrix input(w, rows, columns);
  Signal x{std::vector<double>(columns + 8, kUnwritten), {-1, -1}};
  c_imodwt(&input.record, x.values.data(), x.size);
  return x;
}

// The first n values of a fixed random sequence.
std::vector<double> signal_of_length(int n) {
  static const std::vector<double> samples = reference::Random(71).uniform_vector(1601, -2, 3);
  return {samples.begin(), samples.begin() + n};
}

// Short signals run on their periodic extension, so the result must be the
// circular MODWT of period N itself; long ones are plain circular MODWTs.
TEST(VariableLengthModwt, MatchesDirectCircularConvolution) {
  for (const int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 100, 256, 1000, 1501}) {
    const auto x = signal_of_length(n);
    const auto w = analyse(x, 1, n);
    ASSERT_EQ(w.size[0], 5);
    ASSERT_EQ(w.size[1], n);
    EXPECT_LT(relative_difference(w.values, reference::modwt(x, dv0, dv1, kLevels)), kAnalysisTolerance)
        << "N = " << n;
  }
}

// One sample is a constant signal: details a (sum g)^(j-1) (sum h), about
// -8e-13 a, and scaling a.
TEST(VariableLengthModwt, SingleSample) {
  const double a = -2.5;
  const auto w = analyse({a}, 1, 1);
  long double level_scale = a;
  for (int row = 0; row < 4; ++row) {
    EXPECT_NEAR(w.values[row], level_scale * wavelet_test::tap_sum(dv1), kAnalysisTolerance * std::fabs(a))
        << "row " << row;
    level_scale *= wavelet_test::tap_sum(dv0);
  }
  EXPECT_NEAR(w.values[4], level_scale, kAnalysisTolerance * std::fabs(a));
}

TEST(VariableLengthModwt, RowAndColumnGiveIdenticalOutput) {
  for (const int n : {1, 5, 8, 333, 1501}) {
    const auto x = signal_of_length(n);
    EXPECT_EQ(analyse(x, 1, n).values, analyse(x, n, 1).values) << "N = " << n;
  }
}

// At the fixed length the run-time transforms stand in for the fixed ones.
TEST(VariableLengthModwt, AgreesWithFixedLengthTransforms) {
  const auto x = signal_of_length(1501);
  const auto w = analyse(x, 1, 1501);
  std::vector<double> fixed_w(5 * 1501);
  b_modwt(x.data(), fixed_w.data());
  // Two computations of the same cascade: each within its rounding.
  EXPECT_LT(relative_difference(w.values, fixed_w), 2 * kAnalysisTolerance);

  std::vector<double> fixed_x(1501);
  b_imodwt(fixed_w.data(), fixed_x.data());
  EXPECT_LT(relative_difference(synthesise(fixed_w, 5, 1501).values, fixed_x), 2 * kAnalysisTolerance);
}

// Synthesis of arbitrary coefficients against direct circular correlation,
// beyond 1501 samples too (the synthesis has no static storage).
TEST(VariableLengthImodwt, MatchesDirectCircularCorrelation) {
  reference::Random random(73);
  for (const int n : {1, 3, 7, 8, 100, 1501, kLongestSynthesis}) {
    const auto w = random.uniform_vector(5 * n);
    const auto x = synthesise(w, 5, n);
    ASSERT_EQ(x.size[0], 1);
    ASSERT_EQ(x.size[1], n);
    const std::vector<long double> coefficients(w.begin(), w.end());
    EXPECT_LT(relative_difference(x.values, reference::imodwt(coefficients, n, dv0, dv1, kLevels)),
              cascade_tolerance(kLongestSynthesis, kLevels))
        << "N = " << n;
    for (int i = n; i < n + 8; ++i)
      EXPECT_EQ(x.values[i], kUnwritten) << "N = " << n << " at " << i;
  }
}

// A single row is the scaling row of a zero-level transform.
TEST(VariableLengthImodwt, SingleRowIsReturnedAsItIs) {
  for (const int n : {1, 3, 12}) {
    const auto row = signal_of_length(n);
    const auto x = synthesise(row, 1, n);
    EXPECT_EQ(std::vector<double>(x.values.begin(), x.values.begin() + n), row) << "N = " << n;
  }
}

// Round trip over the lengths first, first + step, ... up to 1501: the
// worst relative error, and the first length whose sizes came out wrong.
struct SweepOutcome {
  int worst_length = 0;
  double worst_error = 0;
  int bad_size_length = 0;
};

SweepOutcome sweep_round_trips(int first, int step) {
  SweepOutcome outcome;
  for (int n = first; n <= 1501; n += step) {
    const auto x = signal_of_length(n);
    const auto w = analyse(x, 1, n);
    const auto rebuilt = synthesise(w.values, 5, n);
    const bool sizes_right =
        w.size[0] == 5 && w.size[1] == n && rebuilt.size[0] == 1 && rebuilt.size[1] == n;
    if (!sizes_right && outcome.bad_size_length == 0) outcome.bad_size_length = n;
    const double error =
        sizes_right ? static_cast<double>(relative_difference(rebuilt.values, x)) : 1.0;
    if (!(error <= outcome.worst_error)) {
      outcome.worst_error = error;
      outcome.worst_length = n;
    }
  }
  return outcome;
}

// Analysis then synthesis at every supported length.  About 25 Bluestein
// transforms per length make this the costliest test by far, so the lengths
// are dealt out to worker processes: c_modwt's static work storage rules out
// threads, but every process has its own copy.
TEST(VariableLengthModwt, RoundTripAtEveryLength) {
  const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 16U));
  struct Worker {
    pid_t pid;
    int result_pipe;
  };
  std::vector<Worker> running;
  std::vector<SweepOutcome> outcomes;
  for (int first = 1; first <= workers; ++first) {
    int ends[2];
    const pid_t pid = pipe(ends) == 0 ? fork() : -1;
    if (pid == 0) {
      close(ends[0]);
      const SweepOutcome outcome = sweep_round_trips(first, workers);
      const bool sent = write(ends[1], &outcome, sizeof outcome) == sizeof outcome;
      _exit(sent ? 0 : 1);
    }
    if (pid < 0) {
      outcomes.push_back(sweep_round_trips(first, workers));  // no process to spare
      continue;
    }
    close(ends[1]);
    running.push_back({pid, ends[0]});
  }
  for (const auto &worker : running) {
    SweepOutcome outcome;
    const bool received = read(worker.result_pipe, &outcome, sizeof outcome) == sizeof outcome;
    close(worker.result_pipe);
    int status = 0;
    waitpid(worker.pid, &status, 0);
    ASSERT_TRUE(received && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a worker process failed";
    outcomes.push_back(outcome);
  }
  for (const auto &outcome : outcomes) {
    EXPECT_EQ(outcome.bad_size_length, 0) << "wrong sizes at N = " << outcome.bad_size_length;
    EXPECT_LT(outcome.worst_error, wavelet_test::round_trip_tolerance(kSpectrum, kLevels))
        << "N = " << outcome.worst_length;
  }
}

// Lengths outside the supported range produce empty results and write
// nothing else; 1502 samples would not fit the static work storage.
TEST(VariableLengthModwt, UnsupportedLengthsWriteNothing) {
  struct Case {
    const char *name;
    int rows, columns;
  };
  const Case analyses[] = {{"empty row", 1, 0},
                           {"0 x 1 holds no value", 0, 1},
                           {"0 x 7", 0, 7},
                           {"1502 samples", 1, 1502}};
  for (const auto &c : analyses) {
    const auto w = analyse(signal_of_length(c.rows * c.columns), c.rows, c.columns);
    EXPECT_EQ(w.size[0], 5) << c.name;
    EXPECT_EQ(w.size[1], 0) << c.name;
    for (double v : w.values) ASSERT_EQ(v, kUnwritten) << c.name;
  }

  const Case syntheses[] = {{"no columns", 5, 0}, {"no rows", 0, 4}};
  for (const auto &c : syntheses) {
    const auto x = synthesise(std::vector<double>(c.rows * c.columns, 1.0), c.rows, c.columns);
    EXPECT_EQ(x.size[0], 1) << c.name;
    EXPECT_EQ(x.size[1], 0) << c.name;
    for (double v : x.values) EXPECT_EQ(v, kUnwritten) << c.name;
  }
}

}  // namespace
