// Prints what each step of the pipeline makes of one spectrum, for the
// documentation's figure of the five steps:
//   pipeline_steps SPECTRUM > steps.csv
// SPECTRUM holds 1501 samples, one per line.  The columns: the input, the
// normalised spectrum x, its baseline b, the baseline-free signal s = x - b,
// the lightly smoothed d, the heavily smoothed r, the peak weights w and the
// result (out = sum (b + d w + r (1 - w))).  The steps run exactly as in raman_denoise (its own workspace and
// stages); the result is raman_denoise's, which the program checks.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "pipeline/stages.h"
#include "wavelet_smooth_jni/pipeline.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pipeline_steps SPECTRUM\n");
    return 2;
  }
  std::ifstream file(argv[1]);
  std::vector<double> input;
  for (double value; file >> value;) input.push_back(value);
  if (input.size() != RAMAN_DENOISE_SAMPLES) {
    std::fprintf(stderr, "%s: %zu samples, 1501 are needed\n", argv[1], input.size());
    return 1;
  }
  auto work = std::make_unique<wsj::PipelineWork>();
  std::vector<double> in = input, out(RAMAN_DENOISE_SAMPLES);
  wsj::denoise(in.data(), out.data(), *work);

  std::vector<double> check_in = input, check_out(RAMAN_DENOISE_SAMPLES);
  raman_denoise(check_in.data(), check_out.data());
  if (std::memcmp(check_out.data(), out.data(), out.size() * sizeof(double)) != 0) {
    std::fprintf(stderr, "the steps' result differs from raman_denoise's\n");
    return 1;
  }
  // Unit area, as the pipeline normalises: the sum strictly left to right.
  double sum = input[0];
  for (int i = 1; i < RAMAN_DENOISE_SAMPLES; ++i) sum += input[i];
  std::printf("input,x,b,s,d,r,w,out\n");
  for (int i = 0; i < RAMAN_DENOISE_SAMPLES; ++i) {
    std::printf("%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", input[i], input[i] / sum,
                work->baseline[i], work->signal[i], work->smooth[i], work->heavy[i],
                work->weights[i], out[i]);
  }
  return 0;
}
