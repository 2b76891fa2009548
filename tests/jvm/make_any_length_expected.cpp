// Writes the cases the any-length JVM test feeds to smoothAnyLength together
// with what raman_denoise_any_length computes for them from C.  Little-endian:
// int32 count, then per case int32 n, int32 has_axis, n spectrum values,
// n axis values (if any), n results.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "axes.h"
#include "reference.h"
#include "wavelet_smooth_jni.h"

namespace {

struct Case {
  int32_t n;
  bool axis;
  bool descending;
};

std::vector<double> spectrum(int32_t n, std::uint64_t seed) {
  reference::Random random(seed);
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / (n - 1);
    const double u = (t - 0.4) * 40.0, w = (t - 0.75) * 90.0;
    v[i] = 500.0 - 120.0 * t + 900.0 / (1.0 + u * u) + 400.0 / (1.0 + w * w) + 20.0 * random.uniform();
  }
  return v;
}

void put(std::ofstream &out, const std::vector<double> &values) {
  out.write(reinterpret_cast<const char *>(values.data()),
            static_cast<std::streamsize>(values.size() * sizeof(double)));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  const Case cases[] = {{64, false, false},  {1024, true, false}, {1501, false, false},
                        {1501, true, true},  {3000, true, true},  {5000, false, false}};
  std::ofstream out(argv[1], std::ios::binary);
  const int32_t count = static_cast<int32_t>(sizeof cases / sizeof cases[0]);
  out.write(reinterpret_cast<const char *>(&count), sizeof count);
  for (const Case &c : cases) {
    const auto in = spectrum(c.n, 100 + static_cast<std::uint64_t>(c.n));
    const auto axis = axes::uneven(c.n, c.descending);
    std::vector<double> result(in.size());
    if (raman_denoise_any_length(in.data(), c.axis ? axis.data() : nullptr, c.n, result.data()) !=
        RAMAN_DENOISE_OK) {
      return 1;
    }
    const int32_t header[2] = {c.n, c.axis ? 1 : 0};
    out.write(reinterpret_cast<const char *>(header), sizeof header);
    put(out, in);
    if (c.axis) put(out, axis);
    put(out, result);
  }
  return out.good() ? 0 : 1;
}
