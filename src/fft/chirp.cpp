// Bluestein chirps of length 1501 and of run-time length.
#include "fft/bluestein.h"

#include <cstdint>

#include "elementary/elementary.h"
#include "fft/run_time_limits.h"
#include "runtime/array_shape.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/fft.h"

namespace wsj {

// Chirp generator.  m^2 mod 2n is carried incrementally in exact integer
// arithmetic ((k+1)^2 = k^2 + 2k + 1, one conditional subtraction), so the
// angle never loses precision to a large m^2; reducing mod 2n is exact
// because exp(i*pi*m^2/n) has period 2n in m^2.
void fill_chirp(int32_T n, real_T signed_pi, creal_T *w) {
  const int64_t centre = n - 1;
  const int64_t period = 2 * static_cast<int64_t>(n);
  const auto length = static_cast<real_T>(n);
  w[centre] = {1.0, 0.0};
  // Lower half, from the centre outwards: offset m = k + 1 at w[n - 2 - k].
  int64_t r = 0;
  for (int64_t k = 0; k < centre; ++k) {
    const int64_t step = 2 * k + 1;
    if (period - r <= step) {
      r = r + step - period;
    } else {
      r += step;
    }
    const real_T theta = static_cast<real_T>(r) * signed_pi / length;
    // An exact zero angle gives 1 - 0i, as cos(0) - i*sin(0) would; the
    // others their correctly rounded cosine and sine (|theta| < 2pi).
    const elementary::SineCosine sc = elementary::sin_cos(theta);
    w[centre - 1 - k] = theta == 0.0 ? creal_T{1.0, -0.0} : creal_T{sc.cos, -sc.sin};
  }
  // Upper half mirrors the lower: the chirp is even in m.
  for (int64_t j = 0; j < centre; ++j) w[2 * centre - j] = w[j];
}

}  // namespace wsj

namespace {

// A run-time chirp of 2n - 1 values, or an empty one for an unsupported n.
void run_time_chirp(int32_T n, real_T signed_pi, DynArray_creal_T *wwc) {
  if (!wsj::supported_run_time_length(n)) {
    wsj::resize_vector(wwc, 0);
    return;
  }
  const int64_t values = 2 * static_cast<int64_t>(n) - 1;  // below 2^21
  wsj::resize_vector(wwc, static_cast<int32_T>(values));
  wsj::fill_chirp(n, signed_pi, wwc->data);
}

}  // namespace

extern "C" {

void bluestein_setup_impl(creal_T wwc[3001]) { wsj::fill_chirp(wsj::kSpectrumLength, wsj::kForwardChirpPi, wwc); }

void bluesteinSetup(creal_T wwc[3001]) { wsj::fill_chirp(wsj::kSpectrumLength, wsj::kInverseChirpPi, wwc); }

void b_bluesteinSetup(int32_T n, DynArray_creal_T *wwc) { run_time_chirp(n, wsj::kForwardChirpPi, wwc); }

void c_bluesteinSetup(int32_T n, DynArray_creal_T *wwc) { run_time_chirp(n, wsj::kInverseChirpPi, wwc); }

}  // extern "C"
