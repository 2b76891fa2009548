// Error-free transformations of doubles, without fused multiply-add.
//
// A double-double hi + lo carries about 106 bits.  Each transformation below
// is exact in round-to-nearest binary64 arithmetic as long as nothing
// overflows or underflows (Knuth's and Dekker's algorithms; Muller et al.,
// "Handbook of Floating-Point Arithmetic", chapter 4).  The library compiles
// with -ffp-contract=off, so the compiler keeps every rounding step as written.
#pragma once

namespace wsj::elementary {

struct DoubleDouble {
  double hi;
  double lo;
};

// a + b = hi + lo exactly, hi = RN(a + b), for any a, b (Knuth).
constexpr DoubleDouble two_sum(double a, double b) {
  const double sum = a + b;
  const double b_part = sum - a;
  const double a_part = sum - b_part;
  return {sum, (a - a_part) + (b - b_part)};
}

// The same when |a| >= |b| or a = 0 (Dekker): three operations.
constexpr DoubleDouble fast_two_sum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

// a = hi + lo with hi and lo of at most 26 significant bits each
// (Veltkamp's splitting), for |a| below 2^995.
constexpr DoubleDouble split(double a) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double scaled = kSplitter * a;
  const double hi = scaled - (scaled - a);
  return {hi, a - hi};
}

// a * b = hi + lo exactly, hi = RN(a * b) (Dekker), when the product and its
// error stay in the normal range.
constexpr DoubleDouble two_product(double a, double b) {
  const double product = a * b;
  const DoubleDouble x = split(a);
  const DoubleDouble y = split(b);
  const double error = ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return {product, error};
}

// a * a = hi + lo exactly: two_product with the one split it needs.
constexpr DoubleDouble two_square(double a) {
  const double square = a * a;
  const DoubleDouble x = split(a);
  const double error = ((x.hi * x.hi - square) + 2.0 * x.hi * x.lo) + x.lo * x.lo;
  return {square, error};
}

}  // namespace wsj::elementary
