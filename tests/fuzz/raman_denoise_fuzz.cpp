// raman_denoise on any 1501 samples.
//
// Oracles, from the pipeline's first and last steps (divide by the sum,
// multiply back by it):
//  - a repeated call gives the same bits (no state leaks between calls);
//  - a NaN anywhere makes every output NaN (the sum is NaN);
//  - negated samples give the same intermediate and the negated output
//    (the sum changes sign, every quotient is the same);
//  - samples scaled by 2^k give the same intermediate and the output scaled
//    by 2^k, wherever no value, partial sum or result leaves the normal range.
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "wavelet_smooth_jni/pipeline.h"

namespace {

constexpr std::size_t kSamples = RAMAN_DENOISE_SAMPLES;

struct Run {
  std::vector<double> intermediate;  // what raman_denoise leaves in its input
  std::vector<double> out;
};

// Exactly-sized heap blocks, so the sanitizer sees any overrun.
Run denoise(const std::vector<double> &x) {
  Run run{x, std::vector<double>(kSamples)};
  raman_denoise(run.intermediate.data(), run.out.data());
  return run;
}

bool same_values(const std::vector<double> &a, const std::vector<double> &b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!fuzz::same_value(a[i], b[i])) return false;
  }
  return true;
}

// Every sample and every partial sum (summed left to right) zero or normal
// both as given and scaled by 2^k.
bool scaling_is_exact(const std::vector<double> &x, int k) {
  double sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum = i == 0 ? x[0] : sum + x[i];
    for (const double v : {x[i], sum}) {
      if (!fuzz::zero_or_normal(v) || !fuzz::zero_or_normal(std::ldexp(v, k))) return false;
    }
  }
  return true;
}

void check_negation(const std::vector<double> &x, const Run &plain) {
  std::vector<double> negated(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) negated[i] = -x[i];
  const Run run = denoise(negated);
  FUZZ_CHECK(same_values(run.intermediate, plain.intermediate), "negation: same intermediate");
  for (std::size_t i = 0; i < kSamples; ++i) {
    FUZZ_CHECK(fuzz::same_value(run.out[i], -plain.out[i]), "negation: negated output");
  }
}

void check_scaling(const std::vector<double> &x, const Run &plain, int k) {
  if (!scaling_is_exact(x, k)) return;
  std::vector<double> scaled(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) scaled[i] = std::ldexp(x[i], k);
  const Run run = denoise(scaled);
  FUZZ_CHECK(same_values(run.intermediate, plain.intermediate), "scaling: same intermediate");
  for (std::size_t i = 0; i < kSamples; ++i) {
    const double expected = std::ldexp(plain.out[i], k);
    if (std::isnan(plain.out[i])) {
      FUZZ_CHECK(std::isnan(run.out[i]), "scaling: NaN stays NaN");
    } else if (fuzz::zero_or_normal(plain.out[i]) && fuzz::zero_or_normal(expected)) {
      FUZZ_CHECK(fuzz::same_bits(run.out[i], expected), "scaling: output scaled by 2^k");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const auto kind = fuzz::value_kind(data);
  const int k = data.ConsumeIntegralInRange<int>(-20, 20);
  const std::vector<double> x = fuzz::values(data, kind, kSamples);

  const Run plain = denoise(x);
  const Run again = denoise(x);
  FUZZ_CHECK(same_values(again.out, plain.out) && same_values(again.intermediate, plain.intermediate),
             "a repeated call gives the same bits");

  bool has_nan = false;
  for (const double v : x) has_nan = has_nan || std::isnan(v);
  if (has_nan) {
    for (const double v : plain.out) FUZZ_CHECK(std::isnan(v), "NaN input: every output NaN");
  }
  check_negation(x, plain);
  check_scaling(x, plain, k);
  return 0;
}
