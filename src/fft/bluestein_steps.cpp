// Bluestein's algorithm in scalar steps.
#include "fft/bluestein_steps.h"

#include "fft/complex_products.h"
#include "fft/plan_transforms.h"
#include "fft/radix2.h"
#include "fft/workspace.h"
#include "fft/zero_rule.h"

namespace wsj {
namespace {

// conj(w) x of a real or complex sample.
creal_T weighted(const creal_T &w, real_T x) { return conj_times_real(w, x); }
creal_T weighted(const creal_T &w, const creal_T &x) { return conj_times(w, x); }

// out(k, y) receives result k.
template <typename Sample, class Output>
void in_steps(LengthPlan &p, Direction d, const Sample *x, int32_T count, const Output &out) {
  const int32_T n = p.n;
  const int32_T length = p.length;
  const creal_T *w = p.chirp[d];
  const creal_T *b = p.chirp_spectrum[d];
  const ScopedWorkspace work(length);
  creal_T *first = complex_view(work->first);
  creal_T *second = complex_view(work->second);
  // Weighted input conj(w) x, zero beyond count.
  for (int32_T k = 0; k < count; ++k) first[k] = weighted(w[n - 1 + k], x[k]);
  for (int32_T k = count; k < n; ++k) first[k] = {0.0, 0.0};
  // Its spectrum, the product with the chirp spectrum, the inverse
  // transform scaled by 1/M.
  radix2(p, first, n, false, second);
  for (int32_T j = 0; j < length; ++j) first[j] = times(second[j], b[j]);
  radix2(p, first, length, true, second);
  scale_by_reciprocal_length(second, length);
  // Output weighting (inverse: and the division by n).
  const auto divisor = static_cast<real_T>(n);
  for (int32_T k = 0; k < n; ++k) {
    const creal_T y = conj_times(w[n - 1 + k], second[n - 1 + k]);
    out(k, d == kInverse ? divide_keeping_positive_zero(y, divisor) : y);
  }
}

}  // namespace

void bluestein_in_steps(LengthPlan &p, Direction d, const real_T *x, int32_T count, creal_T *y) {
  in_steps(p, d, x, count, [y](int32_T k, const creal_T &v) { y[k] = v; });
}

void bluestein_in_steps(LengthPlan &p, Direction d, const creal_T *x, int32_T count, creal_T *y) {
  in_steps(p, d, x, count, [y](int32_T k, const creal_T &v) { y[k] = v; });
}

void bluestein_real_parts_in_steps(LengthPlan &p, Direction d, const creal_T *x, int32_T count, real_T *out,
                                   int32_T stride) {
  in_steps(p, d, x, count, [out, stride](int32_T k, const creal_T &v) { out[static_cast<int64_t>(k) * stride] = v.re; });
}

}  // namespace wsj
