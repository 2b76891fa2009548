// The transforms of one length on its plan.
#include "fft/plan_transforms.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "fft/bluestein_steps.h"
#include "fft/chirp_data.h"
#include "fft/heap.h"
#include "fft/radix2.h"
#include "fft/transform_scratch.h"
#include "fft/workspace.h"
#include "wavelet_smooth_jni/wavelet.h"

namespace wsj {
namespace {

// The vector convolution of direction d on the plan, in the workspace.
ChirpConvolution convolution_of(const LengthPlan &p, Direction d, const Workspace &work) {
  return {p.n,         p.length, p.chirp_re[d], p.chirp_im[d], p.chirp_product_spectrum[d], p.plan, 1.0 / p.length,
          d == kInverse, work.first, work.second};
}

// Bluestein transform of the n values x[0..count-1] (zero beyond), real or
// complex; the inverse divides by n with the zero rule.  x is read in full
// before y is written.
template <typename Sample>
void bluestein(LengthPlan &p, Direction d, const Sample *x, int32_T count, creal_T *y) {
  prepare_chirp(p, d);
  if (!vector_convolution(p)) {
    bluestein_in_steps(p, d, x, count, y);
    return;
  }
  const TransformScratch work(p, 2);
  const ChirpConvolution c = convolution_of(p, d, *work);
  if constexpr (std::is_same_v<Sample, real_T>) {
    p.kernels->convolve_real(c, x, count, y);
  } else {
    p.kernels->convolve_complex(c, x, count, y);
  }
}

}  // namespace

void vector_transform(const VectorKernels &kernels, const creal_T *x, int32_T count, const TwiddlePlan &plan,
                      bool inverse, real_T scale, creal_T *y) {
  const ScopedWorkspace work(plan.length);
  kernels.transform(x, count, plan.length, plan, inverse, work->first, scale, y);
}

void radix2(LengthPlan &p, const creal_T *x, int32_T count, bool inverse, creal_T *y) {
  if (p.kernels != nullptr) {
    const TransformScratch work(p, 1);
    p.kernels->transform(x, count, p.length, p.plan, inverse, work->first, 0.0, y);
  } else {
    radix2_transform(x, count, p.length, p.costab, inverse ? p.sintab_inverse : p.sintab, y);
  }
}

void forward_real(LengthPlan &p, const real_T *x, int32_T count, creal_T *y) {
  const int32_T n = p.n;
  const int32_T used = count < n ? count : n;
  if (!p.direct) {
    bluestein(p, kForward, x, used, y);
  } else if (p.kernels != nullptr) {
    const TransformScratch work(p, 1);
    p.kernels->transform_real(x, used, n, p.plan, work->first, y);
  } else {
    radix2_transform(x, used, n, p.costab, p.sintab, y);
  }
}

void inverse_complex(LengthPlan &p, const creal_T *x, int32_T count, creal_T *y) {
  const int32_T n = p.n;
  const int32_T used = count < n ? count : n;
  if (!p.direct) {
    bluestein(p, kInverse, x, used, y);
    return;
  }
  if (p.kernels != nullptr) {
    // The kernels read x in full before writing y; the scaling by 1.0/n
    // (n >= 2 here) happens as the values are written.
    const TransformScratch work(p, 1);
    p.kernels->transform(x, used, n, p.plan, true, work->first, 1.0 / n, y);
    return;
  }
  const ScopedWorkspace work(n);
  creal_T *result = complex_view(work->first);
  radix2(p, x, used, true, result);
  std::memcpy(static_cast<void *>(y), result, sizeof(creal_T) * static_cast<size_t>(n));
  scale_by_reciprocal_length(y, n);
}

void inverse_real_parts(LengthPlan &p, const creal_T *x, int32_T count, real_T *out, int32_T stride) {
  const int32_T n = p.n;
  const int32_T used = count < n ? count : n;
  if (!p.direct) {
    prepare_chirp(p, kInverse);
    if (!vector_convolution(p)) {
      bluestein_real_parts_in_steps(p, kInverse, x, used, out, stride);
      return;
    }
    const TransformScratch work(p, 2);
    p.kernels->convolve_complex_real_parts(convolution_of(p, kInverse, *work), x, used, out, stride);
    return;
  }
  // The direct route's values in the second buffer, their real parts out.
  const TransformScratch work(p, 2);
  creal_T *values = complex_view(work->second);
  if (p.kernels != nullptr) {
    p.kernels->transform(x, used, n, p.plan, true, work->first, 1.0 / n, values);
  } else {
    radix2_transform(x, used, n, p.costab, p.sintab_inverse, values);
    scale_by_reciprocal_length(values, n);
  }
  for (int32_T k = 0; k < n; ++k) out[static_cast<int64_t>(k) * stride] = values[k].re;
}

namespace {

creal_T level_value(const AnalysisLevel &level, int32_T k, int32_T period) { return analysis_value(level, k, period); }
creal_T level_value(const SynthesisLevel &level, int32_T k, int32_T period) { return synthesis_value(level, k, period); }

// The inverse of a level's values: on the vector convolution formed as it
// reads them (convolve), elsewhere formed in a workspace first.
template <class Level, class Convolve>
void level_inverse(LengthPlan &p, const Level &level, real_T *out, int32_T stride, Convolve convolve) {
  if (!p.direct) prepare_chirp(p, kInverse);
  if (!vector_convolution(p)) {
    const ScopedWorkspace values(p.n);
    creal_T *x = complex_view(values->first);
    for (int32_T k = 0; k < p.n; ++k) x[k] = level_value(level, k, p.n);
    inverse_real_parts(p, x, p.n, out, stride);
    return;
  }
  const TransformScratch work(p, 2);
  convolve(convolution_of(p, kInverse, *work));
}

}  // namespace

void inverse_real_parts(LengthPlan &p, const AnalysisLevel &level, real_T *out, int32_T stride) {
  level_inverse(p, level, out, stride, [&](const ChirpConvolution &c) {
    p.kernels->convolve_analysis_real_parts(c, level, out, stride);
  });
}

void inverse_real_parts(LengthPlan &p, const SynthesisLevel &level, real_T *out, int32_T stride) {
  level_inverse(p, level, out, stride, [&](const ChirpConvolution &c) {
    p.kernels->convolve_synthesis_real_parts(c, level, out, stride);
  });
}

const creal_T *filter_spectrum(LengthPlan &p, int32_T which) {
  if (p.filter_spectrum[which] == nullptr) {
    creal_T *spectrum = allocate_owned<creal_T>(p, p.n);
    forward_real(p, which == 0 ? dv0 : dv1, 8, spectrum);
    p.filter_spectrum[which] = spectrum;
  }
  return p.filter_spectrum[which];
}

void complete(LengthPlan &p) {
  if (!p.direct) {
    for (Direction d : {kForward, kInverse}) prepare_chirp(p, d);
  }
  filter_spectrum(p, 0);
  filter_spectrum(p, 1);
}

}  // namespace wsj
