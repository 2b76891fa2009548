// Writes the bundled example: a synthetic Raman spectrum (Lorentzian and
// Gaussian bands on a fluorescence-like background, shot noise) over the
// shifts 200..1700 cm^-1, and the same spectrum without noise.
//
//   make_example NOISY.csv CLEAN.csv
#include <cstdio>

#include "synthetic_spectrum.h"

namespace {
bool write(const char *path, const std::vector<double> &values) {
  std::FILE *file = std::fopen(path, "w");
  if (!file) return false;
  std::fprintf(file, "shift,intensity\n");
  for (int i = 0; i < synthetic::kSamples; ++i) std::fprintf(file, "%d,%.10g\n", 200 + i, values[i]);
  return std::fclose(file) == 0;
}
}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s NOISY.csv CLEAN.csv\n", argv[0]);
    return 2;
  }
  // Seed and count level fixed so the committed files can be regenerated.
  const auto spectrum = synthetic::make(2026, 0.5);
  return write(argv[1], spectrum.noisy) && write(argv[2], spectrum.clean) ? 0 : 1;
}
