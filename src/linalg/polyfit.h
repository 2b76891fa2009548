// The least-squares cubic in work storage its caller gives.
#pragma once

#include <cstdint>

#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

// Columns of the cubic's Vandermonde matrix: x^3, x^2, x, 1.
inline constexpr int32_T kCubicColumns = 4;

// Work storage of one fit of up to one spectrum's worth of points: the
// Vandermonde matrix, factored in place, and the right-hand side, turned
// into Q^T y in place.
struct PolyfitWork {
  real_T qr[kSpectrumLength * kCubicColumns];
  real_T rhs[kSpectrumLength];
};

// polyfit of the exported interface, with its storage given.
void polyfit(const real_T x_data[], const int32_T x_size[2], const real_T y_data[], const int32_T y_size[2],
             real_T p[4], PolyfitWork &work);

}  // namespace wsj
