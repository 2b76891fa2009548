// Radix-2 kernels: the butterfly stages and the exported fixed-length and
// run-time-length kernels built on them.
#include "fft/radix2.h"

#include "fft/complex_products.h"
#include "fft/fixed_plans.h"
#include "fft/keep_invariants.h"
#include "fft/plan_transforms.h"
#include "fft/stored_tables.h"
#include "runtime/array_shape.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/fft.h"

namespace wsj {

// Butterfly stages of an in-place decimation-in-time FFT.
//   y        length values in bit-reversed order, replaced by the transform
//   costab   cos(2*pi*j/length), sintab -/+sin(2*pi*j/length) (direction)
// Stage of half-span h combines pairs h apart with the twiddle of index
// p*length/(2h).  Every product is rounded before it is added
// (fft/complex_products.h), so no step can be fused.
void butterfly_stages(creal_T *y, int32_T length, const real_T *costab, const real_T *sintab) {
  // First stage: twiddle 1 for every pair.
  if (length >= 2) {
    for (int32_T i = 0; i < length; i += 2) {
      const creal_T a = y[i];
      const creal_T b = y[i + 1];
      y[i] = {a.re + b.re, a.im + b.im};
      y[i + 1] = {a.re - b.re, a.im - b.im};
    }
  }
  // Further stages, half-span 2, 4, .., length/2.
  for (int32_T half = 2; half <= length / 2; half *= 2) {
    const int32_T span = 2 * half;
    const int32_T stride = length / span;
    // Butterflies whose twiddle is 1.
    for (int32_T g = 0; g < length; g += span) {
      const creal_T t = y[g + half];
      y[g + half] = {y[g].re - t.re, y[g].im - t.im};
      y[g] = {t.re + y[g].re, t.im + y[g].im};
    }
    // The other offsets p, one twiddle each, applied in every group.
    for (int32_T p = 1; p < half; ++p) {
      const creal_T w = {costab[p * stride], sintab[p * stride]};
      for (int32_T g = 0; g < length; g += span) {
        creal_T &top = y[g + p];
        creal_T &bottom = y[g + p + half];
        const creal_T t = times(w, bottom);
        bottom = {top.re - t.re, top.im - t.im};
        top = {t.re + top.re, t.im + top.im};
      }
    }
  }
}

void scale_components(creal_T *y, int32_T count, real_T factor) {
  for (int32_T i = 0; i < count; ++i) {
    y[i].re *= factor;
    y[i].im *= factor;
  }
}

void scale_by_reciprocal_length(creal_T *y, int32_T length) {
  if (length >= 2) scale_components(y, length, 1.0 / length);
}

}  // namespace wsj

namespace {

constexpr int32_T kFixedLength = wsj::kStoredTablesLength;
// 1/4096, exact.
constexpr real_T kFixedInverseScale = 1.0 / kFixedLength;
static_assert(kFixedInverseScale == 0x1p-12, "the reciprocal of a power of two is exact");

// The fixed kernels on the stored tables run on the fixed plan's vector
// kernels (dv4 is dv3 negated: the inverse is the conjugated forward plan);
// on other tables, or without vector kernels, on the scalar kernel.  Same
// bits either way.  scale: the factor of every component of the result, or
// 0 for none.
void fixed_transform(const creal_T *x, int32_T count, const real_T *costab, const real_T *sintab,
                     real_T scale, creal_T *y) {
  const wsj::StoredTables tables = wsj::stored_tables_of(costab, sintab);
  if (wsj::kKeepInvariants && tables != wsj::StoredTables::kNone) {
    const wsj::LengthPlan &plan = wsj::fixed_plan();
    if (plan.kernels != nullptr) {
      wsj::vector_transform(*plan.kernels, x, count, plan.plan, tables == wsj::StoredTables::kInverse, scale, y);
      return;
    }
  }
  wsj::radix2_transform(x, count, kFixedLength, costab, sintab, y);
  if (scale != 0.0) wsj::scale_components(y, kFixedLength, scale);
}

// A run-time kernel can run only on a power-of-two length whose tables hold
// the length/2 entries the stages read.
bool runnable(int32_T length, const DynArray_real_T *costab, const DynArray_real_T *sintab) {
  if (!wsj::is_power_of_two(length)) return false;
  const int64_t needed = length / 2;
  return wsj::element_count(costab) >= needed && wsj::element_count(sintab) >= needed;
}

// Shared body of the run-time kernels; returns whether y holds a transform.
bool run_time_transform(const DynArray_creal_T *x, int32_T length, const DynArray_real_T *costab,
                        const DynArray_real_T *sintab, DynArray_creal_T *y) {
  if (!runnable(length, costab, sintab)) {
    wsj::resize_vector(y, 0);
    return false;
  }
  wsj::resize_vector(y, length);
  wsj::radix2_transform(x->data, wsj::column_length(x), length, costab->data, sintab->data, y->data);
  return true;
}

}  // namespace

extern "C" {

void r2br_r2dit_trig_impl(const creal_T x[1501], const real_T costab[2049], const real_T sintab[2049],
                          creal_T y[4096]) {
  fixed_transform(x, wsj::kSpectrumLength, costab, sintab, 0.0, y);
}

void r2br_r2dit_trig(const creal_T x[3001], const real_T costab[2049], const real_T sintab[2049],
                     creal_T y[4096]) {
  fixed_transform(x, 2 * wsj::kSpectrumLength - 1, costab, sintab, 0.0, y);
}

void b_r2br_r2dit_trig(const creal_T x[4096], const real_T costab[2049], const real_T sintab[2049],
                       creal_T y[4096]) {
  fixed_transform(x, kFixedLength, costab, sintab, kFixedInverseScale, y);
}

void radix2_fft_dyn(const DynArray_creal_T *x, int32_T n, const DynArray_real_T *costab,
                    const DynArray_real_T *sintab, DynArray_creal_T *y) {
  run_time_transform(x, n, costab, sintab, y);
}

void radix2_ifft_dyn(const DynArray_creal_T *x, int32_T n, const DynArray_real_T *costab,
                     const DynArray_real_T *sintab, DynArray_creal_T *y) {
  if (run_time_transform(x, n, costab, sintab, y)) wsj::scale_by_reciprocal_length(y->data, n);
}

}  // extern "C"
