// The background under a denoised spectrum, for the height of its tallest
// band: the lower envelope left when the bands are clipped away.
//
// Peak clipping (as gamma and X-ray spectroscopy use it) with half-widths up
// to P: starting from z = y, for p = P, P - 1, ..., 1 in turn,
//   z[i] = min(z[i], (z[i - p] + z[i + p]) / 2)   for p <= i < n - p,
// all i at once from the z of the previous p.  A band narrower than about
// 2 P is cut down to the line under it; a background that bends less than a
// band over 2 P samples stays.  P from the tallest band itself, in two
// passes:
//   1. P = max(1, n / 40); the tallest band above that background and its
//      full width at half maximum w (samples between its half-height
//      crossings);
//   2. P = 3 w / 2, at least the first P and at most max(1, n / 10).
// So a narrow band is measured against a background that follows a strong,
// steep fluorescence closely, and a broad one is clipped whole.  Unlike the
// pipeline's own baseline (a cubic through the samples of its fullest
// histogram bin) it follows such fluorescence; a background hump about as
// narrow as the tallest band cannot be told from a band.
#pragma once

#include <cstdint>

namespace wsj::report {

// z[0..n-1], the background under y; scratch holds n values.  n >= 1.
void band_background(const double y[], std::int64_t n, double z[], double scratch[]);

}  // namespace wsj::report
