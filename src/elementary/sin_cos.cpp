// sin and cos, correctly rounded for |x| <= 2^19: reduction by pi/2 in
// three parts, both Taylor series in double-double to r^21 and r^20, an
// exact rounding test; in doubt, a 256-bit fixed-point evaluation (1024
// bits behind it).
#include <cstdint>
#include <optional>

#include "elementary/binary64.h"
#include "elementary/constants_table.h"
#include "elementary/double_double.h"
#include "elementary/elementary.h"
#include "elementary/factorial_table.h"
#include "elementary/fixed_point.h"
#include "elementary/rounding_test.h"

namespace wsj::elementary {
namespace {

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;  // RN(2 / pi)
constexpr double kRoundingShift = 0x1.8p+52;
// pi/2 = kQuarter1 + kQuarter2 + kQuarter3 within 2^-122; the first two
// have 33 significant bits, so k times each is exact for |k| < 2^20.
constexpr double kQuarter1 = 0x1.921fb544p+0;
constexpr double kQuarter2 = 0x1.0b4611a6p-34;
constexpr double kQuarter3 = 0x1.3198a2e037073p-69;

// Below these, RN(sin x) = x and RN(cos x) = 1: x - sin x < |x|^3 / 6 and
// 1 - cos x < x^2 / 2 stay below half the spacing of the doubles there.
constexpr double kSineIsArgument = 0x1p-26;
constexpr double kCosineIsOne = 0x1p-27;

// Error bounds of the fast evaluation (derivation at sin_cos_near_zero):
// relative to the result, plus an absolute part from the reduction.
constexpr double kRelativeError = 0x1p-68;
constexpr double kAbsoluteError = 0x1p-100;

// x = k pi/2 + r with |r| <= pi/4 (1 + 2^-50): r as a double-double and the
// quadrant k mod 4.
struct Reduced {
  DoubleDouble r;
  int quadrant;
};

Reduced reduce(double x) {
  const double k = (x * kTwoOverPi + kRoundingShift) - kRoundingShift;
  const double reduced = x - k * kQuarter1;  // exact (Sterbenz)
  const DoubleDouble r0 = two_sum(reduced, -(k * kQuarter2));
  const DoubleDouble r = fast_two_sum(r0.hi, r0.lo - k * kQuarter3);
  return {r, static_cast<int>(static_cast<int64_t>(k) & 3)};
}

DoubleDouble coefficient(int n) { return kInverseFactorial[n]; }

// c + z p as a double-double (z = z.hi + z.lo, p a double-double).
DoubleDouble plus_times(DoubleDouble c, DoubleDouble z, DoubleDouble p) {
  const DoubleDouble product = two_product(z.hi, p.hi);
  const double product_lo = product.lo + (z.hi * p.lo + z.lo * p.hi);
  const DoubleDouble head = two_sum(c.hi, product.hi);
  return fast_two_sum(head.hi, head.lo + (c.lo + product_lo));
}

DoubleDouble negated(DoubleDouble a) { return {-a.hi, -a.lo}; }

struct SineCosineParts {
  DoubleDouble sin;
  DoubleDouble cos;
};

// sin and cos of r = r.hi + r.lo, |r| <= pi/4 (1 + 2^-50), z = r.hi^2.
//   sin r.hi = r.hi + r.hi z S(z), S = -1/3! + z (1/5! + z (-1/7! + z T)),
//   cos r.hi = 1 - z/2 + z^2 C(z), C = 1/4! + z (-1/6! + z (1/8! - z U)),
// T = 1/9! - z/11! + ... and U = 1/10! - z/12! + ... in plain double; the series cut after
// r^21 and r^20 leave below 2^-78 and 2^-76.6.  T's relative error below
// 2^-51 reaches sin at most |r| z^3/9! 2^-51 < 2^-71.6 |r|; U's reaches
// cos at most z^4/10! 2^-51 < 2^-75.6.  Each double-double step rounds
// below 2^-100 relative.  Then sin r = sin r.hi + r.lo cos r.hi and
// cos r = cos r.hi - r.lo sin r.hi, with |r.lo| <= 2^-53 |r.hi|: the
// dropped second order is below 2^-106.  Both results lie within 2^-70 of
// their value relative (sin r >= 0.9 |r|, cos r >= 0.7): kRelativeError
// = 2^-68 leaves a factor of four.  The reduction's error (below 2^-101 for
// |k| <= 2^19) moves either by less than kAbsoluteError.
SineCosineParts sin_cos_near_zero(DoubleDouble r) {
  const DoubleDouble z = two_square(r.hi);
  const double zh = z.hi;
  double t = coefficient(21).hi;
  for (int n = 19; n >= 9; n -= 2) t = coefficient(n).hi - zh * t;
  double u = coefficient(20).hi;
  for (int n = 18; n >= 10; n -= 2) u = coefficient(n).hi - zh * u;

  const DoubleDouble s3 = plus_times(negated(coefficient(7)), z, {t, 0.0});
  const DoubleDouble s2 = plus_times(coefficient(5), z, s3);
  const DoubleDouble s = plus_times(negated(coefficient(3)), z, s2);
  const DoubleDouble c3 = plus_times(coefficient(8), z, {-u, 0.0});
  const DoubleDouble c2 = plus_times(negated(coefficient(6)), z, c3);
  const DoubleDouble c = plus_times(coefficient(4), z, c2);

  // sin r.hi = r.hi + (r.hi z) S, cos r.hi = 1 - z/2 + z^2 C.
  const DoubleDouble cube = plus_times({0.0, 0.0}, z, {r.hi, 0.0});
  const DoubleDouble sine_tail = plus_times({0.0, 0.0}, cube, s);
  const DoubleDouble sine_head = fast_two_sum(r.hi, sine_tail.hi);
  const DoubleDouble sine = fast_two_sum(sine_head.hi, sine_head.lo + sine_tail.lo);

  const DoubleDouble z_square = plus_times({0.0, 0.0}, z, z);
  const DoubleDouble cosine_tail = plus_times({-0.5 * z.hi, -0.5 * z.lo}, z_square, c);
  const DoubleDouble cosine_head = fast_two_sum(1.0, cosine_tail.hi);
  const DoubleDouble cosine = fast_two_sum(cosine_head.hi, cosine_head.lo + cosine_tail.lo);

  const DoubleDouble sin_r = fast_two_sum(sine.hi, sine.lo + r.lo * cosine.hi);
  const DoubleDouble cos_r = fast_two_sum(cosine.hi, cosine.lo - r.lo * sine.hi);
  return {sin_r, cos_r};
}

// The value of quadrant q: sin x = (sin r, cos r, -sin r, -cos r)[q],
// cos x = (cos r, -sin r, -cos r, sin r)[q].
DoubleDouble in_quadrant(const SineCosineParts &p, int quadrant, bool sine) {
  const int shifted = (quadrant + (sine ? 0 : 1)) & 3;
  const DoubleDouble v = (shifted & 1) ? p.cos : p.sin;
  return (shifted & 2) ? negated(v) : v;
}

std::optional<double> decided(DoubleDouble v) {
  const bool negative = v.hi < 0.0;
  const double hi = negative ? -v.hi : v.hi;
  const double lo = negative ? -v.lo : v.lo;
  if (!(hi >= 0x1p-960)) return std::nullopt;
  if (!rounds_to_hi(hi, lo, hi * kRelativeError + kAbsoluteError)) return std::nullopt;
  return v.hi;
}

// The accurate path in F limbs: r = x - k pi/2 (off by at most |k| units,
// which moves sin and cos by as much), then the Taylor series of sin |r|
// and cos |r| term by term (errors as for_each_taylor_term gives them).
template <int F>
std::optional<double> sin_or_cos_in_limbs(double x, bool sine) {
  const Fixed<F> half_pi = truncated<F>(kFixedHalfPi);
  const double k = (x * kTwoOverPi + kRoundingShift) - kRoundingShift;
  const auto count = static_cast<int64_t>(k);
  Fixed<F> multiple = multiply_small(half_pi, static_cast<uint32_t>(count < 0 ? -count : count));
  multiple.negative = count < 0 && !is_zero(multiple);
  const Fixed<F> r = subtract(from_double<F>(x), multiple);
  Fixed<F> magnitude = r;
  magnitude.negative = false;

  // sin |r| takes the odd terms, cos |r| the even ones, with the signs
  // + - - + + - - ... for n = 1, 2, 3, 4, ...
  Fixed<F> sum_sin;
  Fixed<F> sum_cos;
  sum_cos.limb[F] = 1;
  const uint64_t terms = for_each_taylor_term(magnitude, [&](uint32_t n, const Fixed<F> &term) {
    Fixed<F> signed_term = term;
    signed_term.negative = (n / 2) % 2 == 1;
    Fixed<F> &sum = n % 2 == 1 ? sum_sin : sum_cos;
    sum = add(sum, signed_term);
  });
  if (r.negative) sum_sin = negated(sum_sin);
  const int quadrant = static_cast<int>(count & 3);
  const int shifted = (quadrant + (sine ? 0 : 1)) & 3;
  Fixed<F> value = (shifted & 1) ? sum_cos : sum_sin;
  if (shifted & 2) value = negated(value);
  const uint64_t k_magnitude = static_cast<uint64_t>(count < 0 ? -count : count);
  return round_to_double(value, 4 * terms + 16 + k_magnitude, 0);
}

double sin_or_cos_accurate(double x, bool sine) {
  if (const auto rounded = sin_or_cos_in_limbs<8>(x, sine)) return *rounded;
  if (const auto rounded = sin_or_cos_in_limbs<32>(x, sine)) return *rounded;
  return 0.0;  // not reached: no sine or cosine of a double lies that close to a midpoint
}

bool in_domain(double x) { return x >= -kSineCosineLimit && x <= kSineCosineLimit; }

}  // namespace

SineCosine sin_cos(double x) {
  if (!in_domain(x)) return {__builtin_nan(""), __builtin_nan("")};
  const double magnitude = x < 0.0 ? -x : x;
  if (magnitude < kCosineIsOne) return {x, 1.0};
  const Reduced reduced = reduce(x);
  const SineCosineParts parts = sin_cos_near_zero(reduced.r);
  const std::optional<double> s =
      magnitude < kSineIsArgument ? x : decided(in_quadrant(parts, reduced.quadrant, true));
  const std::optional<double> c = decided(in_quadrant(parts, reduced.quadrant, false));
  return {s ? *s : sin_or_cos_accurate(x, true), c ? *c : sin_or_cos_accurate(x, false)};
}

double sin(double x) { return sin_cos(x).sin; }
double cos(double x) { return sin_cos(x).cos; }

}  // namespace wsj::elementary
