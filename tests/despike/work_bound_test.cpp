// The work of one lone-spectrum despiking call, counted in band-fit
// refinements (each a bounded number of steps), does not depend on the data
// beyond a small multiple of a typical spectrum's: low counts clipped at 0
// (a detector offset subtracted, negative values set to 0) once made every
// noise sample a candidate, and the call took 40 times as long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "despike/detect.h"
#include "support.h"

namespace {

using despike_test::Band;
using despike_test::Gaussian;
using despike_test::Vector;

struct Work {
  std::int64_t refinements;
  std::int64_t flagged;
};

Work despike_work(const Vector &x) {
  const auto n = static_cast<std::int64_t>(x.size());
  wsj::despike::SpectrumWork work;
  EXPECT_TRUE(work.allocate(n, 2.0));
  Vector out(x.size());
  std::vector<std::uint8_t> mask(x.size());
  wsj::despike::despike_alone(x.data(), n, work, out.data(), mask.data());
  return {work.band_fitter().refinements(), std::count(mask.begin(), mask.end(), 1)};
}

// Bands of several widths, unit noise and spikes of one to three samples on
// and beside them, repeated to n samples.
Vector typical_spectrum(std::size_t n) {
  const std::vector<Band> bands = {{200, 3, 50, 0.5}, {400, 8, 300, 0.2}, {700, 5, 800, 1},
                                   {900, 15, 200, 0}, {1200, 2.5, 100, 0.5}};
  const Vector one = despike_test::plus(despike_test::spectrum_with(bands, 1501), Gaussian(7).vector(1501, 1.0));
  Vector x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = one[i % 1501];
  for (std::size_t base = 0; base + 1501 <= n; base += 1501) {
    for (const auto &[at, height] : {std::pair{300, 40.0}, {401, 100.0}, {700, 300.0}, {701, 200.0},
                                     {1000, 20.0}, {1001, 50.0}, {1002, 30.0}}) {
      x[base + at] += height;
    }
  }
  return x;
}

// max(0, mean + sd * N(0, 1)), rounded to whole counts or not.
Vector clipped_counts(std::size_t n, double mean, double sd, bool whole, std::uint64_t seed) {
  Gaussian g(seed);
  Vector x(n);
  for (double &v : x) {
    const double value = mean + sd * g.next();
    v = std::max(0.0, whole ? std::round(value) : value);
  }
  return x;
}

TEST(WorkBound, ClippedLowCountsCostAboutATypicalSpectrum) {
  for (std::size_t n : {1501u, 6004u}) {
    const Work typical = despike_work(typical_spectrum(n));
    ASSERT_GT(typical.refinements, 0);
    for (double mean : {-2.0, -1.0, 0.0, 0.5}) {
      for (double sd : {0.3, 0.5, 1.0, 2.0}) {
        for (bool whole : {false, true}) {
          const Work clipped = despike_work(clipped_counts(n, mean, sd, whole, 11));
          EXPECT_LE(clipped.refinements, 3 * typical.refinements)
              << "n " << n << ", mean " << mean << ", sd " << sd << (whole ? ", whole counts" : "");
        }
      }
    }
  }
}

}  // namespace
