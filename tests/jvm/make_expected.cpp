// Writes the spectra the JVM test feeds to smooth() together with what
// raman_denoise computes for them from C: per spectrum the input, the output
// and the intermediate left in the input array, as little-endian doubles,
// after a little-endian int32 count.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {
void put(std::ofstream &out, const std::vector<double> &values) {
  out.write(reinterpret_cast<const char *>(values.data()),
            static_cast<std::streamsize>(values.size() * sizeof(double)));
}
}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT COUNT\n", argv[0]);
    return 2;
  }
  const std::int32_t count = std::atoi(argv[2]);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char *>(&count), sizeof count);
  for (std::int32_t k = 0; k < count; ++k) {
    const auto spectrum = synthetic::make(1000 + static_cast<std::uint64_t>(k), 1.0 + k);
    std::vector<double> input = spectrum.noisy;
    std::vector<double> work = input;
    std::vector<double> result(synthetic::kSamples);
    raman_denoise(work.data(), result.data());
    put(out, input);
    put(out, result);
    put(out, work);
  }
  return out.good() ? 0 : 1;
}
