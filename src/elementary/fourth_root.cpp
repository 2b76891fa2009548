// x^(1/4), correctly rounded: two square roots (each correctly rounded by
// IEEE 754), one Newton correction from the exact residual x - y^4, and, when
// that leaves the rounding in doubt, an exact comparison of the midpoint's
// fourth power with x in integers.  A fourth root is never a midpoint (the
// fourth power of a 54-bit odd significand has more than 53 bits), so the
// comparison always decides.
#include <cmath>
#include <cstdint>

#include "elementary/binary64.h"
#include "elementary/double_double.h"
#include "elementary/elementary.h"
#include "elementary/rounding_test.h"

namespace wsj::elementary {
namespace {

// Arguments outside [2^-900, 2^900] are scaled by 2^-+256 first (the root by
// 2^-+64), so that no product below underflows or overflows.
constexpr double kSmall = 0x1p-900;
constexpr double kLarge = 0x1p+900;

// Unsigned integers of 8 x 32 bits, enough for (2^55)^4.
struct Wide {
  uint32_t limb[8] = {};
};

Wide wide_from(uint64_t v) {
  Wide w;
  w.limb[0] = static_cast<uint32_t>(v);
  w.limb[1] = static_cast<uint32_t>(v >> 32);
  return w;
}

Wide wide_product(const Wide &a, const Wide &b) {
  uint32_t full[16] = {};
  for (int i = 0; i < 8; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 8; ++j) {
      carry += static_cast<uint64_t>(a.limb[i]) * b.limb[j] + full[i + j];
      full[i + j] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    full[i + 8] = static_cast<uint32_t>(carry);
  }
  Wide p;
  for (int i = 0; i < 8; ++i) p.limb[i] = full[i];
  return p;
}

Wide shifted_left(const Wide &a, int bits) {
  Wide s;
  for (int i = 255; i >= bits; --i) {
    const int from = i - bits;
    if ((a.limb[from / 32] >> (from % 32)) & 1) s.limb[i / 32] |= uint32_t{1} << (i % 32);
  }
  return s;
}

int compare(const Wide &a, const Wide &b) {
  for (int i = 7; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  }
  return 0;
}

// Integer significand and exponent of a positive finite double: x = m 2^e.
struct Parts {
  uint64_t significand;
  int exponent;
};

Parts parts_of(double x) {
  const uint64_t bits = bits_of(x);
  const int biased = biased_exponent(x);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};
  return {fraction | (uint64_t{1} << 52), biased - 1075};
}

// Whether x^(1/4) lies above the midpoint of the positive doubles a < b
// (neighbours): (a + b)^4 / 16 against x, exactly.
bool root_above_midpoint(double x, double a, double b) {
  const Parts pa = parts_of(a);
  const Parts pb = parts_of(b);
  // Both on the finer grid of the two, then their sum is twice the midpoint.
  const int grid = pa.exponent < pb.exponent ? pa.exponent : pb.exponent;
  const uint64_t twice_midpoint = (pa.significand << (pa.exponent - grid)) + (pb.significand << (pb.exponent - grid));
  // midpoint^4 = twice_midpoint^4 2^(4 grid - 4) against x = X 2^ex.
  const Wide m = wide_from(twice_midpoint);
  const Wide m2 = wide_product(m, m);
  const Wide m4 = wide_product(m2, m2);
  const Parts px = parts_of(x);
  const int m4_exponent = 4 * grid - 4;
  // Bring both to the smaller exponent; the larger one's shift stays well
  // within 256 bits because both sides are close in value.
  if (m4_exponent <= px.exponent) return compare(shifted_left(wide_from(px.significand), px.exponent - m4_exponent), m4) > 0;
  return compare(wide_from(px.significand), shifted_left(m4, m4_exponent - px.exponent)) > 0;
}

double neighbour(double c, bool above) { return from_bits(bits_of(c) + (above ? 1 : -1)); }

// x in [2^-900, 2^900].  y0 = RN(sqrt(RN(sqrt x))) lies within 2u of
// z = x^(1/4) (u = 2^-53), so y0^4 within 8u (1 + 9u) of x.  The residual
// r = x - y0^4 is formed from exact products: x - hi(y0^4) is exact
// (Sterbenz), the rest rounds with an error below 32 u^2 x.  With e = r /
// y0^4, z - y0 = y0 (e/4 - 3e^2/32 + ...); d = r / (4 y0^3) drops the second
// order (6 u^2 y0) and rounds (6 u^2 y0), besides the residual's error
// (8 u^2 y0).  c = RN(y0 + d) and lo = (y0 - c) + d (y0 - c exact) leave
// |z - (c + lo)| below 23 u^2 c < 2^-100 c.
double root_in_range(double x) {
  const double y0 = std::sqrt(std::sqrt(x));
  const DoubleDouble square = two_square(y0);
  const DoubleDouble fourth = two_square(square.hi);
  const double residual =
      ((x - fourth.hi) - fourth.lo) - (2.0 * square.hi * square.lo + square.lo * square.lo);
  const double correction = residual / (4.0 * y0 * square.hi);
  const double c = y0 + correction;
  const double lo = (y0 - c) + correction;
  if (rounds_to_hi(c, lo, c * 0x1p-100)) return c;
  // In doubt: the root lies near a midpoint beside c.
  const bool look_above = lo > 0.0;
  const double other = neighbour(c, look_above);
  const bool above = look_above ? root_above_midpoint(x, c, other) : root_above_midpoint(x, other, c);
  if (look_above) return above ? other : c;
  return above ? c : other;
}

}  // namespace

double fourth_root(double x) {
  if (x >= kSmall && x <= kLarge) return root_in_range(x);
  if (x == 0.0) return 0.0;
  if (!(x > 0.0)) return __builtin_nan("");  // negative or NaN
  if (x == kInfinity) return kInfinity;
  if (x < kSmall) return root_in_range(x * 0x1p+256) * 0x1p-64;
  return root_in_range(x * 0x1p-256) * 0x1p+64;
}

}  // namespace wsj::elementary
