// The library's own elementary functions: every result that enters a
// denoising, any-length, despiking or report result is computed here rather
// than by the platform's libm, so that every C library and target (glibc,
// musl, bionic, Emscripten; x86-64, aarch64, WebAssembly) gives the same bits.
//
// Each function is correctly rounded (round to nearest, ties to even) on the
// domain given, in plain binary64 arithmetic in a fixed order (no fused
// multiply-add, no long double, no platform intrinsics) and integer
// arithmetic.  Where correct rounding is in doubt after a fast evaluation
// with a proven error bound, a multiple-precision evaluation decides
// (accurate paths: src/elementary/fixed_point.h).  A correctly rounded
// function agrees with any other correctly rounded one, so these give the
// platform's result wherever the platform rounds correctly.
//
// Threads: every function is re-entrant (no state of its own).
// Tests: tests/elementary (against MPFR); longer sweeps:
// tools/elementary/sweep.cpp.
#pragma once

namespace wsj::elementary {

// e^x for every double x: +inf gives +inf, -inf gives +0, a NaN is returned
// as it is; results beyond the largest double give +inf, results below half
// the smallest subnormal give +0.
double exp(double x);

// ln x for every double x: +0 and -0 give -inf, +inf gives +inf, 1 gives
// +0, a negative x gives a NaN, a NaN is returned as it is.
double log(double x);

// x^y with the special values of C's pow (C11 F.10.4.4): pow(x, +-0) = 1
// and pow(1, y) = 1 even for NaNs, a negative x with a non-integer y gives a
// NaN, odd integer powers keep the sign of x (-0 and -inf too).
double pow(double x, double y);

// x^(1/4) for x >= 0 (+0 and -0 give +0, +inf gives +inf); a negative x or
// a NaN gives a NaN.  This is pow(x, 0.25) of C, correctly rounded.
double fourth_root(double x);

// sin x and cos x for |x| <= kSineCosineLimit (x = -0 gives sin -0); other
// arguments (infinities and NaNs among them) give NaNs.  sin_cos computes
// both at the cost of one.
inline constexpr double kSineCosineLimit = 0x1p+19;
struct SineCosine {
  double sin;
  double cos;
};
SineCosine sin_cos(double x);
double sin(double x);
double cos(double x);

// count^c with c = RN(1/3) = 0x1.5555555555555p-2 (C's
// pow(count, 0.3333333333333333), correctly rounded) for 0 <= count <= 1501,
// the counts of samples in one spectrum; other counts give a NaN.
double count_root(int count);

// floor(log10 x) for positive finite x (subnormals included), exactly: in
// -324..308.
int floor_log10(double x);

// 10^k rounded to the nearest double: +0 for k <= -324 (10^-324 lies below
// half the smallest subnormal), +inf for k >= 309.
double power_of_ten(int k);

}  // namespace wsj::elementary
