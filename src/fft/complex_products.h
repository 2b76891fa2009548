// The complex products of the transforms, written once for scalar values
// (creal_T) and for W values held split (fft/vector_lanes.h): every kernel
// forms each product with exactly these rounded multiplications, summed in
// this order, so the scalar and vector forms give the same bits.
//
// Internal linkage (the vector kernel units include this, see
// fft/README.md).
#pragma once

namespace wsj {
namespace {

// a * b = (a.re b.re - a.im b.im, b.re a.im + a.re b.im).
template <class Z>
inline __attribute__((always_inline)) Z times(const Z &a, const Z &b) {
  return {a.re * b.re - a.im * b.im, b.re * a.im + a.re * b.im};
}

// f * v as a wavelet level's filter products form it:
// (f.re v.re - f.im v.im, f.re v.im + f.im v.re).  (The imaginary part's
// two products are summed the other way round from `times`.)
template <class Z>
inline __attribute__((always_inline)) Z filter_times(const Z &f, const Z &v) {
  return {f.re * v.re - f.im * v.im, f.re * v.im + f.im * v.re};
}

// conj(w) * z = (w.re z.re + w.im z.im, w.re z.im - w.im z.re).
template <class Z>
inline __attribute__((always_inline)) Z conj_times(const Z &w, const Z &z) {
  return {w.re * z.re + w.im * z.im, w.re * z.im - w.im * z.re};
}

// conj(w) * x for a real x: (w.re x, -(w.im x)).
template <class Z, class Real>
inline __attribute__((always_inline)) Z conj_times_real(const Z &w, const Real &x) {
  return {w.re * x, -(w.im * x)};
}

}  // namespace
}  // namespace wsj
