// Small non-negative least-squares problems in normal-equation form.
#pragma once

namespace wsj::despike {

inline constexpr int kMaxHeights = 6;

// Minimises h^T A h - 2 b^T h over h >= 0 for m <= kMaxHeights variables
// (A the Gram matrix of the columns, b their products with the data).  A
// variable whose diagonal is 0 stays 0.  Two variables are solved in closed
// form, more by the active-set method of Lawson and Hanson.  Returns the drop
// of the residual sum of squares, 2 b^T h - h^T A h.
struct Gram {
  int m;
  double a[kMaxHeights][kMaxHeights];
  double b[kMaxHeights];
};
double nonnegative_heights(const Gram &g, double h[]);

}  // namespace wsj::despike
