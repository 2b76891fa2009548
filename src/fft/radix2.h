// The radix-2 decimation-in-time FFT engine shared by every transform.
//
// One algorithm serves the fixed 4096-point kernels and the run-time ones:
// zero fill, bit-reversed copy, then log2(M) butterfly stages in place.  The
// direction is chosen by the sine table (negated sine: forward; positive
// sine: inverse); scaling is a separate step done only by the inverses.
#pragma once

#include "fft/bit_reversal.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

constexpr bool is_power_of_two(int32_T n) { return n >= 1 && (n & (n - 1)) == 0; }

// A kernel input sample as a complex value (real samples get a zero
// imaginary part, exactly as if they had been copied into a complex vector).
inline creal_T as_complex(const creal_T &v) { return v; }
inline creal_T as_complex(real_T v) { return {v, 0.0}; }

// Butterfly stages on y[0..length-1], already in bit-reversed order.  length
// is a power of two; the tables hold at least length/2 entries and entry j is
// the twiddle of angle 2*pi*j/length.
void butterfly_stages(creal_T *y, int32_T length, const real_T *costab, const real_T *sintab);

// Multiplies the real and imaginary part of y[0..count-1] by factor.
void scale_components(creal_T *y, int32_T count, real_T factor);

// Scaling of a run-time inverse transform: every component times 1.0/length
// (a one-point transform is its own inverse and is left alone).
void scale_by_reciprocal_length(creal_T *y, int32_T length);

// Unscaled radix-2 transform of length `length` (a power of two) of the first
// min(count, length) samples of x, zero-padded; y receives `length` values
// and must not overlap x.  count <= 0 transforms an all-zero input.
template <typename Sample>
void radix2_transform(const Sample *x, int32_T count, int32_T length, const real_T *costab,
                      const real_T *sintab, creal_T *y) {
  // Zero fill: a short input is padded with zeros up to the transform length.
  if (count < length) {
    for (int32_T i = 0; i < length; ++i) y[i] = {0.0, 0.0};
  }
  // Bit-reversed copy: value i goes to position rev(i).
  const int32_T copied = count < length ? count : length;
  if (copied >= 1) y[0] = as_complex(x[0]);
  const int32_T bits = copied >= 2 ? log2_of(length) : 0;
  int32_T reversed = 0;
  for (int32_T i = 1; i < copied; ++i) {
    reversed = next_reversed(reversed, bits);
    y[reversed] = as_complex(x[i]);
  }
  butterfly_stages(y, length, costab, sintab);
}

// Twiddle tables of length `length` (a power of two) as rows of
// 2*floor(length/4) + 1 entries.  direct: the transform of this length is the
// whole transform (no inverse table is needed; it is emptied).  inverse
// selects the form used by the inverse transform: with direct true the sine
// table then receives the positive sine.  With direct false both forms fill
// cosine, negated sine and positive sine.
void make_twiddle_tables_form(int32_T length, bool direct, bool inverse, DynArray_real_T *costab,
                              DynArray_real_T *sintab, DynArray_real_T *sintabinv);

}  // namespace wsj
