// The vector kernel set of one width (fft/vector_kernels.h, VectorKernels):
// the radix-2 transforms into creal_T values or into the padded split form,
// and Bluestein's convolution, built from the passes.
//
// Included by exactly one unit per width (vector_kernels_narrow.cpp,
// vector_kernels_wide.cpp); like the rest of the vector engine
// (fft/README.md) it has internal linkage only.
#pragma once

#include <cstdint>

#include "fft/twiddle_plan.h"
#include "fft/vector_bluestein.h"
#include "fft/vector_butterflies.h"
#include "fft/vector_input.h"
#include "fft/vector_kernels.h"
#include "fft/vector_layout.h"
#include "fft/vector_passes.h"
#include "fft/vector_rows.h"

namespace wsj {
namespace {

// The last pass of a transform (the plan's top three stages) from the padded
// split buffer y into creal_T values, each component multiplied by scale
// when Scaled (a loop of its own, so the columns test nothing).  The rows
// lie shape.half values apart: fixed for the 4096-point transforms, whose
// row offsets are then constants.
template <int W, bool Conjugate, bool Scaled, class Shape>
__attribute__((noinline)) void last_pass_interleaved(const real_T *y, const Shape &shape, const TwiddlePlan &plan,
                                                     real_T scale, creal_T *out) {
  using B = Butterflies<W, Conjugate>;
  using L = Lanes<W>;
  using Z = Split<W>;
  const int32_T row = shape.half;
  const TwiddlePass &top = plan.passes[plan.pass_count - 1];
  const typename L::V factor = L::splat(scale);
  int32_T rows[8];
  Rows<W>::offsets(shape.layout, row, rows);
  for_each_column<W>(y, row, shape.layout, [&](auto first, const real_T *at, int32_T p) {
    constexpr bool kFirst = decltype(first)::value;
    Z e[8];
    Rows<W>::load(e, at, rows);
    B::template radix8<kFirst>(e, kFirst ? top.table : B::template column_twiddles<8>(top.table, p));
    creal_T *column = out + p;
#pragma GCC unroll 8
    for (int32_T k = 0; k < 8; ++k) {
      Z v = e[k];
      if constexpr (Scaled) v = {v.re * factor, v.im * factor};
      L::interleave(v.re, v.im, column + k * row);
    }
  });
}
// The same, scaled unless scale is 0, on the fixed shape of 4096 points
// when the length is that.
template <int W, bool Conjugate, bool Scaled>
void last_pass_of_length(const real_T *y, int32_T length, const TwiddlePlan &plan, real_T scale, creal_T *out) {
  if (length == 4096) {
    last_pass_interleaved<W, Conjugate, Scaled>(y, FixedShape<512, 1>{}, plan, scale, out);
  } else {
    last_pass_interleaved<W, Conjugate, Scaled>(y, RunTimeShape{length / 8, kPadded}, plan, scale, out);
  }
}
template <int W, bool Conjugate>
void last_pass_interleaved(const real_T *y, int32_T length, const TwiddlePlan &plan, real_T scale, creal_T *out) {
  if (scale != 0.0) {
    last_pass_of_length<W, Conjugate, true>(y, length, plan, scale, out);
  } else {
    last_pass_of_length<W, Conjugate, false>(y, length, plan, scale, out);
  }
}

// Forward or inverse transform into creal_T values through the padded split
// scratch (the passes' rows then avoid cache-set conflicts).
template <int W>
void transform(const creal_T *x, int32_T count, int32_T length, const TwiddlePlan &plan, bool conjugate,
               real_T *scratch, real_T scale, creal_T *y) {
  const int32_T used = count < length ? count : length;
  const int32_T passes = plan.pass_count - 1;
  if (conjugate) {
    Passes<W, true>::transform(ComplexValues<W>{x}, used, length, passes, plan, scratch, kPadded);
    last_pass_interleaved<W, true>(scratch, length, plan, scale, y);
  } else {
    Passes<W, false>::transform(ComplexValues<W>{x}, used, length, passes, plan, scratch, kPadded);
    last_pass_interleaved<W, false>(scratch, length, plan, scale, y);
  }
}

// The forward transform into the padded split form.
template <int W>
void transform_split(const creal_T *x, int32_T count, int32_T length, const TwiddlePlan &plan, real_T *y) {
  Passes<W, false>::transform(ComplexValues<W>{x}, count < length ? count : length, length, plan.pass_count, plan,
                              y, kPadded);
}

template <int W>
void transform_real(const real_T *x, int32_T count, int32_T length, const TwiddlePlan &plan, real_T *scratch,
                    creal_T *y) {
  Passes<W, false>::transform(RealValues<W>{x}, count < length ? count : length, length, plan.pass_count - 1,
                              plan, scratch, kPadded);
  last_pass_interleaved<W, false>(scratch, length, plan, 0.0, y);
}

template <int W>
constexpr VectorKernels kernels_of_width(const char *name) {
  return {name,
          &transform<W>,
          &transform_split<W>,
          &Bluestein<W>::chirp_for_product,
          &transform_real<W>,
          &Bluestein<W>::convolve_real,
          &Bluestein<W>::convolve_complex,
          &Bluestein<W>::convolve_complex_real_parts,
          &Bluestein<W>::convolve_analysis_real_parts,
          &Bluestein<W>::convolve_synthesis_real_parts};
}

}  // namespace
}  // namespace wsj
