// Discrete Fourier transforms of length 1501 by Bluestein's algorithm.
//
// With n*k = (n^2 + k^2 - (k - n)^2) / 2 the transform becomes a linear
// convolution of the chirp-weighted input with the chirp, done with 4096-point
// radix-2 FFTs (4096 is the smallest power of two not below 2*1501 - 1) over
// the stored tables dv2, dv3 and dv4.  The chirps of both directions and
// their spectra depend on nothing but the direction: they are computed once,
// by the same operations as on every call before, and kept (see
// fft/transform_plans.h).  The scratch of a call is a workspace taken from
// a pool and given back, so calls on several threads never share it.
#include "fft/transform_plans.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/fft.h"

namespace {
constexpr int32_T kLength = wsj::kSpectrumLength;
}  // namespace

extern "C" {

void fft(const real_T x[8], creal_T y[1501]) { wsj::LengthData(wsj::FixedLength1501{}).forward(x, 8, y); }

void b_fft(const real_T x[1501], creal_T y[1501]) {
  wsj::LengthData(wsj::FixedLength1501{}).forward(x, kLength, y);
}

void ifft(const creal_T x[1501], creal_T y[1501]) {
  wsj::LengthData(wsj::FixedLength1501{}).inverse(x, kLength, y);
}

}  // extern "C"
