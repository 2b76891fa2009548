// Reference values from MPFR for the elementary functions of src/elementary:
// the exact value at many bits, and its round-to-nearest double on the
// grid of binary64 (subnormals included).  Shared by the table generator,
// the tests and the long sweep.
#pragma once

#include <mpfr.h>

#include <cmath>

namespace elementary_reference {

// Bits of the exact values: far beyond what any double needs to round.
inline constexpr mpfr_prec_t kReferencePrecision = 1200;

struct Number {
  mpfr_t v;
  explicit Number(mpfr_prec_t precision = kReferencePrecision) { mpfr_init2(v, precision); }
  ~Number() { mpfr_clear(v); }
  Number(const Number &) = delete;
  Number &operator=(const Number &) = delete;
};

// RN(exact) as a double, ties to even, with the subnormal grid 2^-1074 and
// overflow to infinity.  The exponent range of MPFR stays the default one.
inline double nearest_double(const mpfr_t exact) {
  if (mpfr_nan_p(exact)) return NAN;
  if (mpfr_inf_p(exact) || mpfr_zero_p(exact)) return mpfr_get_d(exact, MPFR_RNDN);
  Number magnitude;
  mpfr_abs(magnitude.v, exact, MPFR_RNDN);
  double result = 0.0;
  if (mpfr_cmp_d(magnitude.v, 0x1p-1022) < 0) {
    // Count of subnormal steps, rounded to the nearest integer (ties even).
    Number steps;
    mpfr_mul_2si(steps.v, magnitude.v, 1074, MPFR_RNDN);
    mpfr_rint(steps.v, steps.v, MPFR_RNDN);
    result = std::ldexp(mpfr_get_d(steps.v, MPFR_RNDN), -1074);
  } else {
    mpfr_t rounded;
    mpfr_init2(rounded, 53);
    mpfr_set(rounded, magnitude.v, MPFR_RNDN);
    result = mpfr_cmp_d(rounded, 0x1.fffffffffffffp1023) > 0 ? INFINITY : mpfr_get_d(rounded, MPFR_RNDN);
    mpfr_clear(rounded);
  }
  return mpfr_sgn(exact) < 0 ? -result : result;
}

// Signed distance of a double from the exact value, in units of the last
// place of the double nearest to it (normal range).
inline double error_in_ulps(double approximation_hi, double approximation_lo, const mpfr_t exact) {
  Number difference;
  mpfr_set_d(difference.v, approximation_hi, MPFR_RNDN);
  mpfr_add_d(difference.v, difference.v, approximation_lo, MPFR_RNDN);
  mpfr_sub(difference.v, difference.v, exact, MPFR_RNDN);
  const double nearest = std::fabs(nearest_double(exact));
  int exponent = 0;
  std::frexp(nearest, &exponent);
  return std::ldexp(mpfr_get_d(difference.v, MPFR_RNDN), 53 - exponent);
}

using Unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// MPFR's exponent range narrowed to that of binary64 for the lifetime of
// the object, so that 53-bit results with mpfr_subnormalize round exactly
// as binary64 does (subnormals and overflow included).
class Binary64Range {
 public:
  Binary64Range() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
  }
  ~Binary64Range() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  Binary64Range(const Binary64Range &) = delete;
  Binary64Range &operator=(const Binary64Range &) = delete;

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
};

// RN(f(x)) by MPFR's own correct rounding, in the binary64 range.
inline double correctly_rounded(Unary f, double x) {
  const Binary64Range range;
  Number in(53);
  Number out(53);
  mpfr_set_d(in.v, x, MPFR_RNDN);
  const int inexact = f(out.v, in.v, MPFR_RNDN);
  mpfr_subnormalize(out.v, inexact, MPFR_RNDN);
  return mpfr_get_d(out.v, MPFR_RNDN);
}

// RN(x^(1/4)) in the same way.
inline double correctly_rounded_fourth_root(double x) {
  const Binary64Range range;
  Number in(53);
  Number out(53);
  mpfr_set_d(in.v, x, MPFR_RNDN);
  const int inexact = mpfr_rootn_ui(out.v, in.v, 4, MPFR_RNDN);
  mpfr_subnormalize(out.v, inexact, MPFR_RNDN);
  return mpfr_get_d(out.v, MPFR_RNDN);
}

}  // namespace elementary_reference

namespace elementary_reference {

// RN(x^y) by MPFR (its special values are those of C's pow).
inline double correctly_rounded_pow(double x, double y) {
  const Binary64Range range;
  Number a(53), b(53), out(53);
  mpfr_set_d(a.v, x, MPFR_RNDN);
  mpfr_set_d(b.v, y, MPFR_RNDN);
  const int inexact = mpfr_pow(out.v, a.v, b.v, MPFR_RNDN);
  mpfr_subnormalize(out.v, inexact, MPFR_RNDN);
  return mpfr_get_d(out.v, MPFR_RNDN);
}

}  // namespace elementary_reference
