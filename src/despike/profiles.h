// Unit-height band profiles and their derivatives.
//
// Gaussian   G(u; f) = 2^-(2u/f)^2,
// Lorentzian L(u; f) = 1 / (1 + (2u/f)^2),
// both of full width at half maximum f, at offset u from the band centre.
// 2^-v is computed from two tables of exact constants and a short series, so
// every platform gets the same bits (no libm call).
#pragma once

namespace wsj::despike {

// 2^-v for v >= 0 (0 from v = 64 on, where it is below 6e-20).
double exp2_negative(double v);

double gaussian_profile(double u, double fwhm);
double lorentzian_profile(double u, double fwhm);

// A profile value and its derivatives with respect to the band centre
// (d/dc = -d/du) and the width.
struct ProfileSlope {
  double value;
  double d_centre;
  double d_width;
};
ProfileSlope gaussian_slope(double u, double fwhm);
ProfileSlope lorentzian_slope(double u, double fwhm);

}  // namespace wsj::despike
