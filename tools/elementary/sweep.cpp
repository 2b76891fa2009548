// The long sweep of the library's elementary functions against MPFR: many
// more arguments than the tests take, each function over the domain the
// library uses and over every binade, and for exp the arguments found
// closest to a rounding midpoint (the hard cases).
//   elementary_sweep [MILLIONS]   (default 20 million arguments per domain)
// Prints one line per domain (arguments, disagreements, seconds) and exits
// with status 1 if any result differs from MPFR's correctly rounded one.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "elementary/elementary.h"
#include "mpfr_reference.h"

namespace {

using elementary_reference::correctly_rounded;
using elementary_reference::Number;

uint64_t next(uint64_t &state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

double uniform(uint64_t &state, double low, double high) {
  return low + (high - low) * (static_cast<double>(next(state) >> 11) * 0x1p-53);
}

double binades(uint64_t &state, int low, int high) {
  const int exponent = low + static_cast<int>(next(state) % static_cast<uint64_t>(high - low));
  const double v = std::ldexp(1.0 + static_cast<double>(next(state) >> 12) * 0x1p-52, exponent);
  return next(state) & 1 ? -v : v;
}

// How close e^x lies to a midpoint: -log2 of its distance in ulps from the
// nearest midpoint (53 means 2^-53 ulps, so 53 bits beyond the rounding bit
// agree with a midpoint's).
double exp_hardness(double x) {
  Number in(53), exact(400), scaled(400);
  mpfr_set_d(in.v, x, MPFR_RNDN);
  mpfr_exp(exact.v, in.v, MPFR_RNDN);
  const double nearest = elementary_reference::nearest_double(exact.v);
  int exponent = 0;
  std::frexp(nearest, &exponent);
  mpfr_mul_2si(scaled.v, exact.v, 53 - exponent, MPFR_RNDN);  // in ulps
  mpfr_frac(scaled.v, scaled.v, MPFR_RNDN);
  mpfr_sub_d(scaled.v, scaled.v, 0.5, MPFR_RNDN);
  const double distance = std::fabs(mpfr_get_d(scaled.v, MPFR_RNDN));
  return distance == 0.0 ? 1000.0 : -std::log2(distance);
}

struct Domain {
  const char *name;
  double (*argument)(uint64_t &);
  double (*ours)(double);
  elementary_reference::Unary reference;
};

double weight_argument(uint64_t &s) { return uniform(s, -25.0, 25.0); }
double exp_any(uint64_t &s) { return binades(s, -60, 10); }
double exp_subnormal(uint64_t &s) { return uniform(s, -745.2, -708.3); }
double table_angle(uint64_t &s) { return uniform(s, -6.3, 6.3); }
double sine_any(uint64_t &s) { return binades(s, -30, 19); }
double log_any(uint64_t &s) { return std::fabs(binades(s, -1074, 1024)); }
double ratio_argument(uint64_t &s) { return uniform(s, 0.0, 1.0); }
double root_any(uint64_t &s) { return std::fabs(binades(s, -1074, 1024)); }
double sine(double x) { return wsj::elementary::sin(x); }
double cosine(double x) { return wsj::elementary::cos(x); }
int mpfr_fourth_root(mpfr_ptr out, mpfr_srcptr in, mpfr_rnd_t rnd) { return mpfr_rootn_ui(out, in, 4, rnd); }

}  // namespace

int main(int argc, char **argv) {
  const long millions = argc > 1 ? std::atol(argv[1]) : 20;
  const long count = millions * 1000000;
  const Domain domains[] = {
      {"exp, peak weights [-25, 25]", weight_argument, wsj::elementary::exp, mpfr_exp},
      {"exp, |x| in [2^-60, 2^10)", exp_any, wsj::elementary::exp, mpfr_exp},
      {"exp, subnormal results", exp_subnormal, wsj::elementary::exp, mpfr_exp},
      {"fourth root, ratios [0, 1]", ratio_argument, wsj::elementary::fourth_root, mpfr_fourth_root},
      {"fourth root, every binade", root_any, wsj::elementary::fourth_root, mpfr_fourth_root},
      {"sin, table angles [-6.3, 6.3]", table_angle, sine, mpfr_sin},
      {"cos, table angles [-6.3, 6.3]", table_angle, cosine, mpfr_cos},
      {"sin, |x| in [2^-30, 2^19)", sine_any, sine, mpfr_sin},
      {"cos, |x| in [2^-30, 2^19)", sine_any, cosine, mpfr_cos},
      {"log, every binade", log_any, wsj::elementary::log, mpfr_log},
  };
  long total_disagreements = 0;
  uint64_t seed = 1;
  for (const Domain &d : domains) {
    uint64_t state = seed++;
    long disagreements = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) {
      const double x = d.argument(state);
      const double got = d.ours(x);
      const double expected = correctly_rounded(d.reference, x);
      if (got != expected && !(std::isnan(got) && std::isnan(expected))) {
        if (++disagreements <= 5) std::printf("  %s: f(%a) = %a, correctly rounded %a\n", d.name, x, got, expected);
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %ld arguments, %ld differ, %.1f s\n", d.name, count, disagreements, seconds);
    total_disagreements += disagreements;
  }

  // The hardest exp arguments among a tenth as many: those whose e^x lies
  // closest to a midpoint; each must still round right.
  uint64_t state = seed;
  double hardest[8] = {};
  double hardest_x[8] = {};
  for (long i = 0; i < count / 10; ++i) {
    const double x = i % 2 ? weight_argument(state) : exp_any(state);
    const double h = exp_hardness(x);
    int slot = 0;
    for (int k = 1; k < 8; ++k)
      if (hardest[k] < hardest[slot]) slot = k;
    if (h > hardest[slot]) {
      hardest[slot] = h;
      hardest_x[slot] = x;
    }
  }
  std::printf("hardest exp arguments of %ld (bits agreeing with a midpoint after the rounding bit):\n", count / 10);
  for (int k = 0; k < 8; ++k) {
    const double x = hardest_x[k];
    const bool right = wsj::elementary::exp(x) == correctly_rounded(mpfr_exp, x);
    if (!right) ++total_disagreements;
    std::printf("  exp(%a): %.1f bits, %s\n", x, hardest[k], right ? "correctly rounded" : "DIFFERS");
  }
  return total_disagreements == 0 ? 0 : 1;
}
