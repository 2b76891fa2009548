// Signed fixed-point numbers of many bits for the accurate paths of the
// elementary functions, in integer arithmetic only (the same bits on every
// target).
//
// Fixed<F> holds sign and magnitude; the magnitude is F + 1 little-endian
// 32-bit limbs, the last one the integer part: value = sum limb[i] *
// 2^(32 (i - F)).  A "unit" is the value of the lowest bit, 2^(-32 F).
// Every operation that rounds truncates the magnitude, with an error below
// one unit; callers count the units to bound the error of a result.  The
// integer part must not overflow its 32 bits (callers keep values small).
#pragma once

#include <cstdint>
#include <optional>

#include "elementary/binary64.h"

namespace wsj::elementary {

template <int F>
struct Fixed {
  static constexpr int kLimbs = F + 1;
  static constexpr int kFractionBits = 32 * F;
  uint32_t limb[kLimbs] = {};
  bool negative = false;
};

template <int F>
bool is_zero(const Fixed<F> &a) {
  for (int i = 0; i < Fixed<F>::kLimbs; ++i)
    if (a.limb[i] != 0) return false;
  return true;
}

// |a| <=> |b|: -1, 0 or 1.
template <int F>
int compare_magnitudes(const Fixed<F> &a, const Fixed<F> &b) {
  for (int i = Fixed<F>::kLimbs - 1; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  }
  return 0;
}

// |a| + |b| (exact; no overflow of the integer limb).
template <int F>
Fixed<F> add_magnitudes(const Fixed<F> &a, const Fixed<F> &b) {
  Fixed<F> sum;
  uint64_t carry = 0;
  for (int i = 0; i < Fixed<F>::kLimbs; ++i) {
    carry += static_cast<uint64_t>(a.limb[i]) + b.limb[i];
    sum.limb[i] = static_cast<uint32_t>(carry);
    carry >>= 32;
  }
  return sum;
}

// |a| - |b| for |a| >= |b| (exact).
template <int F>
Fixed<F> subtract_magnitudes(const Fixed<F> &a, const Fixed<F> &b) {
  Fixed<F> difference;
  int64_t borrow = 0;
  for (int i = 0; i < Fixed<F>::kLimbs; ++i) {
    int64_t d = static_cast<int64_t>(a.limb[i]) - b.limb[i] - borrow;
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += int64_t{1} << 32;
    difference.limb[i] = static_cast<uint32_t>(d);
  }
  return difference;
}

// a + b with signs (exact).
template <int F>
Fixed<F> add(const Fixed<F> &a, const Fixed<F> &b) {
  if (a.negative == b.negative) {
    Fixed<F> sum = add_magnitudes(a, b);
    sum.negative = a.negative;
    return sum;
  }
  if (compare_magnitudes(a, b) >= 0) {
    Fixed<F> difference = subtract_magnitudes(a, b);
    difference.negative = a.negative && !is_zero(difference);
    return difference;
  }
  Fixed<F> difference = subtract_magnitudes(b, a);
  difference.negative = b.negative;
  return difference;
}

template <int F>
Fixed<F> negated(Fixed<F> a) {
  a.negative = !a.negative && !is_zero(a);
  return a;
}

template <int F>
Fixed<F> subtract(const Fixed<F> &a, const Fixed<F> &b) {
  return add(a, negated(b));
}

// a * b, truncated (error below one unit).
template <int F>
Fixed<F> multiply(const Fixed<F> &a, const Fixed<F> &b) {
  constexpr int n = Fixed<F>::kLimbs;
  uint32_t full[2 * n] = {};
  for (int i = 0; i < n; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < n; ++j) {
      carry += static_cast<uint64_t>(a.limb[i]) * b.limb[j] + full[i + j];
      full[i + j] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    full[i + n] = static_cast<uint32_t>(carry);
  }
  Fixed<F> product;
  for (int i = 0; i < n; ++i) product.limb[i] = full[i + F];
  product.negative = (a.negative != b.negative) && !is_zero(product);
  return product;
}

// a * m (exact; no overflow of the integer limb).
template <int F>
Fixed<F> multiply_small(const Fixed<F> &a, uint32_t m) {
  Fixed<F> product;
  uint64_t carry = 0;
  for (int i = 0; i < Fixed<F>::kLimbs; ++i) {
    carry += static_cast<uint64_t>(a.limb[i]) * m;
    product.limb[i] = static_cast<uint32_t>(carry);
    carry >>= 32;
  }
  product.negative = a.negative && !is_zero(product);
  return product;
}

// a / d for d > 0, truncated (error below one unit).
template <int F>
Fixed<F> divide_small(const Fixed<F> &a, uint32_t d) {
  Fixed<F> quotient;
  uint64_t remainder = 0;
  for (int i = Fixed<F>::kLimbs - 1; i >= 0; --i) {
    remainder = (remainder << 32) | a.limb[i];
    quotient.limb[i] = static_cast<uint32_t>(remainder / d);
    remainder %= d;
  }
  quotient.negative = a.negative && !is_zero(quotient);
  return quotient;
}

// n / d for 0 <= n < d < 2^63, truncated (error below one unit).
template <int F>
Fixed<F> ratio(uint64_t n, uint64_t d) {
  Fixed<F> quotient;
  uint64_t remainder = n;
  for (int bit = Fixed<F>::kFractionBits - 1; bit >= 0; --bit) {
    remainder <<= 1;
    if (remainder >= d) {
      remainder -= d;
      quotient.limb[bit / 32] |= uint32_t{1} << (bit % 32);
    }
  }
  return quotient;
}

// a * 2^bits for 0 <= bits < 32 (exact; no overflow of the integer limb).
template <int F>
Fixed<F> shifted_left(const Fixed<F> &a, int bits) {
  if (bits == 0) return a;
  Fixed<F> s;
  uint32_t carry = 0;
  for (int i = 0; i < Fixed<F>::kLimbs; ++i) {
    s.limb[i] = (a.limb[i] << bits) | carry;
    carry = a.limb[i] >> (32 - bits);
  }
  s.negative = a.negative;
  return s;
}

// The terms r^n / n!, n = 1, 2, ..., of e^r for 0 <= r < 1, each formed
// from the last one (times r, then divided by n, both truncated) and handed
// to visit(n, term) until a term vanishes; returns how many were visited.
// Against the exact terms of the given r each is off by below 4 units
// (e_n <= e_(n-1) r / n + 2), the first vanishing one was below 4, and the
// sum of the magnitudes after it below 8 more.
template <int F, typename Visit>
uint64_t for_each_taylor_term(const Fixed<F> &r, Visit visit) {
  Fixed<F> term;
  term.limb[F] = 1;
  uint64_t terms = 0;
  for (uint32_t n = 1;; ++n) {
    term = divide_small(multiply(term, r), n);
    if (is_zero(term)) return terms;
    visit(n, term);
    ++terms;
  }
}

// The double x, exactly when |x| < 2^32 and x has no bit below one unit
// (lower bits are dropped).
template <int F>
Fixed<F> from_double(double x) {
  Fixed<F> value;
  const uint64_t bits = bits_of(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased != 0) mantissa |= uint64_t{1} << 52;
  // x = mantissa * 2^exponent; bit 0 of the mantissa sits at bit `position`.
  const int exponent = (biased != 0 ? biased : 1) - 1075;
  const int position = exponent + Fixed<F>::kFractionBits;
  for (int i = 0; i < 53; ++i) {
    if (((mantissa >> i) & 1) == 0) continue;
    const int at = position + i;
    if (at < 0 || at >= 32 * Fixed<F>::kLimbs) continue;
    value.limb[at / 32] |= uint32_t{1} << (at % 32);
  }
  value.negative = (bits >> 63) != 0 && !is_zero(value);
  return value;
}

// The first limbs of a longer constant (truncated: error below one unit).
template <int F, int G>
Fixed<F> truncated(const Fixed<G> &a) {
  static_assert(F <= G);
  Fixed<F> value;
  for (int i = 0; i < Fixed<F>::kLimbs; ++i) value.limb[i] = a.limb[i + (G - F)];
  value.negative = a.negative && !is_zero(value);
  return value;
}

// Index of the highest set bit of the magnitude, or -1 for zero.
template <int F>
int leading_bit(const Fixed<F> &a) {
  for (int i = Fixed<F>::kLimbs - 1; i >= 0; --i) {
    if (a.limb[i] == 0) continue;
    int bit = 31;
    while (((a.limb[i] >> bit) & 1) == 0) --bit;
    return 32 * i + bit;
  }
  return -1;
}

template <int F>
bool bit_at(const Fixed<F> &a, int index) {
  return ((a.limb[index / 32] >> (index % 32)) & 1) != 0;
}

// Whether the number made of bits 0 .. count-1 of the magnitude (each
// complemented when `complement`) is at least `bound`.
template <int F>
bool low_bits_at_least(const Fixed<F> &a, int count, bool complement, uint64_t bound) {
  uint64_t low = 0;
  for (int i = count - 1; i >= 0; --i) {
    const bool bit = bit_at(a, i) != complement;
    if (i >= 64) {
      if (bit) return true;
      continue;
    }
    if (bit) low |= uint64_t{1} << i;
  }
  return low >= bound;
}

// RN(a * 2^scale) as a double, when every number within `error` units of a
// rounds to the same double; nothing when that is in doubt.  Results below
// the normal range round on the grid of the subnormals, results of 2^1024
// and above give infinity.
template <int F>
std::optional<double> round_to_double(const Fixed<F> &a, uint64_t error, int scale) {
  const int top = leading_bit(a);
  if (top < 0) return std::nullopt;
  // Exponent of the value of bit 0 after scaling, and of the lowest bit kept.
  const int unit_exponent = scale - Fixed<F>::kFractionBits;
  int lowest = top - 52;
  if (lowest + unit_exponent < -1074) lowest = -1074 - unit_exponent;
  if (lowest < 1) return std::nullopt;  // the rounding bit is below the grid
  // Mantissa: the bits from `lowest` up (none when the value is below them).
  uint64_t mantissa = 0;
  for (int i = top; i >= lowest; --i) mantissa = (mantissa << 1) | (bit_at(a, i) ? 1 : 0);
  // Distance to the midpoint below bit `lowest`: the bits under the rounding
  // bit, above it or complemented below it, must exceed the error.
  const int rounding = lowest - 1;
  const bool round_up = rounding <= top && bit_at(a, rounding);
  // (A value below half a grid step has no rounding bit set: it goes down to
  // zero unless it lies within the error of half a step.)
  if (rounding > 32 * Fixed<F>::kLimbs) return a.negative ? -0.0 : 0.0;  // far below half a step
  if (round_up) {
    if (!low_bits_at_least(a, rounding, false, error + 1)) return std::nullopt;
  } else if (!low_bits_at_least(a, rounding, true, error)) {
    return std::nullopt;
  }
  if (round_up) ++mantissa;
  // mantissa * 2^exponent: at most 54 bits on the grid of doubles, so one
  // exact product, unless it reaches 2^1024.
  const int exponent = lowest + unit_exponent;
  const double magnitude = exponent + bit_length(mantissa) > 1024
                               ? kInfinity
                               : static_cast<double>(mantissa) * power_of_two(exponent);
  return a.negative ? -magnitude : magnitude;
}

}  // namespace wsj::elementary
