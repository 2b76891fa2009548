// Scalar and element-wise helpers shared by the numeric code.
#include <cmath>
#include <cstdint>

#include "elementary/elementary.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/runtime.h"

namespace {
using wsj::kSpectrumLength;
constexpr real_T kLn2 = 0.6931471805599453;  // the double nearest ln 2
}  // namespace

extern "C" {

void b_abs(const real_T x[1501], real_T y[1501]) {
  for (int32_T i = 0; i < kSpectrumLength; ++i) y[i] = std::fabs(x[i]);
}

// A row vector: only the column count of x matters.
void c_abs(const real_T x_data[], const int32_T x_size[2], real_T y_data[], int32_T y_size[2]) {
  const int32_T n = x_size[1];
  y_size[0] = 1;
  y_size[1] = n;
  for (int32_T i = 0; i < n; ++i) y_data[i] = std::fabs(x_data[i]);
}

real_T b_log(real_T x) { return wsj::elementary::log(x); }
void c_log(real_T *x) { *x = wsj::elementary::log(*x); }
real_T b_sqrt(real_T x) { return std::sqrt(x); }
void c_sqrt(real_T *x) { *x = std::sqrt(*x); }

real_T b_log2(real_T x) {
  if (rtIsInf(x) || rtIsNaN(x)) return x;
  int exponent = 0;
  const real_T fraction = std::frexp(x, &exponent);
  if (fraction == 0.5) return static_cast<real_T>(exponent) - 1.0;
  if (exponent == 1 && fraction < 0.75) return wsj::elementary::log(fraction + fraction) / kLn2;
  return wsj::elementary::log(fraction) / kLn2 + static_cast<real_T>(exponent);
}

int32_T b_mod(int32_T x) { return x - kSpectrumLength * (x / kSpectrumLength); }

int32_T div_s32(int32_T numerator, int32_T denominator) {
  if (denominator == 0) return numerator >= 0 ? INT32_MAX : INT32_MIN;
  // Divide the magnitudes as unsigned values so that |INT32_MIN| = 2^31 works.
  const uint32_t num_mag = numerator < 0 ? 0U - static_cast<uint32_t>(numerator)
                                         : static_cast<uint32_t>(numerator);
  const uint32_t den_mag = denominator < 0 ? 0U - static_cast<uint32_t>(denominator)
                                           : static_cast<uint32_t>(denominator);
  const uint32_t quotient = num_mag / den_mag;
  const bool negative = (numerator < 0) != (denominator < 0);
  return static_cast<int32_T>(negative ? 0U - quotient : quotient);
}

int32_T c_mod(int32_T x, int32_T y) {
  const uint32_t product = static_cast<uint32_t>(div_s32(x, y)) * static_cast<uint32_t>(y);
  return static_cast<int32_T>(static_cast<uint32_t>(x) - product);
}

// Power with the special cases decided first; the first rule that applies
// wins, the library's correctly rounded pow takes the rest.
real_T rt_powd_snf(real_T u0, real_T u1) {
  if (rtIsNaN(u0) || rtIsNaN(u1)) return rtNaN;
  if (rtIsInf(u1)) {
    const real_T magnitude = std::fabs(u0);
    if (magnitude == 1.0) return 1.0;
    if (magnitude > 1.0) return u1 > 0.0 ? rtInf : 0.0;
    return u1 > 0.0 ? 0.0 : rtInf;
  }
  if (u1 == 0.0) return 1.0;
  if (u1 == 1.0) return u0;
  if (u1 == -1.0) return 1.0 / u0;
  if (u1 == 2.0) return u0 * u0;
  if (u1 == 0.5 && u0 >= 0.0) return std::sqrt(u0);
  if (u0 < 0.0 && std::floor(u1) < u1) return rtNaN;
  return wsj::elementary::pow(u0, u1);
}

}  // extern "C"
