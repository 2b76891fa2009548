// Spectra with known bands, noise and spikes for the despiking tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "reference.h"
#include "test_data.h"

namespace despike_test {

using Vector = std::vector<double>;

// Standard Gaussian values from the platform-independent generator
// (Box-Muller on its uniform doubles).
class Gaussian {
 public:
  explicit Gaussian(std::uint64_t seed) : random_(seed) {}
  double next() {
    const double u = random_.uniform(0x1p-53, 1.0);
    const double v = random_.uniform(0.0, 1.0);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
  Vector vector(std::size_t n, double sigma) {
    Vector v(n);
    for (auto &x : v) x = sigma * next();
    return v;
  }

 private:
  reference::Random random_;
};

// Band of unit height, full width at half maximum `fwhm` samples, centred
// at `centre`: Gaussian (eta = 0) to Lorentzian (eta = 1).
inline double band(double i, double centre, double fwhm, double eta) {
  const double t = i - centre;
  const double sigma = fwhm / 2.3548200450309493;
  return eta / (1.0 + (2.0 * t / fwhm) * (2.0 * t / fwhm)) +
         (1.0 - eta) * std::exp(-t * t / (2.0 * sigma * sigma));
}

struct Band {
  double centre, fwhm, height, eta;
};

// A sloping background plus bands, n samples.
inline Vector spectrum_with(const std::vector<Band> &bands, std::size_t n, double level = 100.0,
                            double slope = 0.02) {
  Vector x(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = level + slope * static_cast<double>(i);
    for (const Band &b : bands) x[i] += b.height * band(static_cast<double>(i), b.centre, b.fwhm, b.eta);
  }
  return x;
}

inline Vector plus(Vector a, const Vector &b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
  return a;
}

// Maximal runs of nonzero bytes.
inline int runs(const std::vector<std::uint8_t> &mask) {
  int count = 0;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != 0 && (i == 0 || mask[i - 1] == 0)) ++count;
  }
  return count;
}

inline std::vector<std::uint8_t> mask_of(std::size_t n, std::size_t first, std::size_t width) {
  std::vector<std::uint8_t> m(n, 0);
  for (std::size_t i = first; i < first + width; ++i) m[i] = 1;
  return m;
}

inline Vector load(const std::string &name) { return load_test_data(name); }

}  // namespace despike_test
