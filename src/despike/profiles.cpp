// Band profiles: 2^-v by tables and series, Gaussian and Lorentzian values
// and derivatives.
#include "despike/profiles.h"

namespace wsj::despike {
namespace {

constexpr double kLn2 = 0.6931471805599453;
constexpr int kFractions = 64;  // table steps per octave
constexpr int kOctaves = 64;    // 2^-v is taken as 0 from v = kOctaves on

// e^-y by its Taylor series (compile time only; y < ln 2, 30 terms).
constexpr double series_exp_negative(double y) {
  double term = 1.0;
  double sum = 1.0;
  for (int i = 1; i < 30; ++i) {
    term = term * -y / i;
    sum += term;
  }
  return sum;
}

struct PowerTables {
  double fraction[kFractions];  // 2^-(j / 64)
  double octave[kOctaves];      // 2^-q, exact
};

constexpr PowerTables make_power_tables() {
  PowerTables t{};
  for (int j = 0; j < kFractions; ++j) t.fraction[j] = series_exp_negative(j * (kLn2 / kFractions));
  double power = 1.0;
  for (int q = 0; q < kOctaves; ++q, power /= 2.0) t.octave[q] = power;
  return t;
}

constexpr PowerTables kPowers = make_power_tables();

// e^-y for 0 <= y < ln 2 / 64: the series to y^6 (error below 4e-18).
double short_exp_negative(double y) {
  constexpr double c2 = 1.0 / 2.0, c3 = 1.0 / 6.0, c4 = 1.0 / 24.0, c5 = 1.0 / 120.0,
                   c6 = 1.0 / 720.0;
  return 1.0 - y * (1.0 - y * (c2 - y * (c3 - y * (c4 - y * (c5 - y * c6)))));
}

}  // namespace

double exp2_negative(double v) {
  if (!(v < kOctaves)) return 0.0;
  // v = (k + r) / 64 with k whole, 0 <= r < 1.
  const double scaled = v * kFractions;
  const int k = static_cast<int>(scaled);
  const double rest = (scaled - k) * (kLn2 / kFractions);
  return kPowers.octave[k / kFractions] * kPowers.fraction[k % kFractions] *
         short_exp_negative(rest);
}

double gaussian_profile(double u, double fwhm) {
  const double z = 2.0 * u / fwhm;
  return exp2_negative(z * z);
}

double lorentzian_profile(double u, double fwhm) {
  const double z = 2.0 * u / fwhm;
  return 1.0 / (1.0 + z * z);
}

// With z = 2u / f: dz/dc = -2 / f, dz/df = -z / f.
ProfileSlope gaussian_slope(double u, double fwhm) {
  const double z = 2.0 * u / fwhm;
  const double g = exp2_negative(z * z);
  const double dz = -2.0 * kLn2 * z * g;  // dG/dz
  return {g, dz * (-2.0 / fwhm), dz * (-z / fwhm)};
}

ProfileSlope lorentzian_slope(double u, double fwhm) {
  const double z = 2.0 * u / fwhm;
  const double l = 1.0 / (1.0 + z * z);
  const double dz = -2.0 * z * l * l;  // dL/dz
  return {l, dz * (-2.0 / fwhm), dz * (-z / fwhm)};
}

}  // namespace wsj::despike
