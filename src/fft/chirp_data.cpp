// The chirp data of the Bluestein route.
#include "fft/chirp_data.h"

#include "fft/bluestein.h"
#include "fft/heap.h"
#include "fft/plan_transforms.h"
#include "fft/vector_kernels.h"
#include "fft/transform_scratch.h"
#include "fft/workspace.h"

namespace wsj {
namespace {

real_T signed_pi(Direction d) { return d == kForward ? kForwardChirpPi : kInverseChirpPi; }

}  // namespace

void make_chirp_data(LengthPlan &p, Direction d, const ChirpStorage &at) {
  if (!vector_convolution(p)) {
    fill_chirp(p.n, signed_pi(d), at.chirp);
    radix2(p, at.chirp, 2 * p.n - 1, false, at.spectrum);
    p.chirp[d] = at.chirp;
    p.chirp_spectrum[d] = at.spectrum;
    return;
  }
  // The whole chirp only for its transform, in a workspace's buffer, and
  // the transform in the other, reordered for the product pass.
  const TransformScratch work(p, 2);
  creal_T *w = complex_view(work->first);  // 2n - 1 <= length values fit
  fill_chirp(p.n, signed_pi(d), w);
  p.kernels->transform_split(w, 2 * p.n - 1, p.length, p.plan, work->second);
  p.kernels->chirp_for_product(work->second, p.length, at.product_spectrum);
  for (int32_T k = 0; k < p.n; ++k) {
    at.half_re[k] = w[p.n - 1 + k].re;
    at.half_im[k] = w[p.n - 1 + k].im;
  }
  p.chirp_re[d] = at.half_re;
  p.chirp_im[d] = at.half_im;
  p.chirp_product_spectrum[d] = at.product_spectrum;
}

void prepare_chirp(LengthPlan &p, Direction d) {
  if (p.chirp_spectrum[d] != nullptr || p.chirp_product_spectrum[d] != nullptr) return;
  ChirpStorage at{};
  if (vector_convolution(p)) {
    // The spectrum on a block boundary after the chirp's halves.
    constexpr int64_t kAligned = kSplitAlignment / sizeof(real_T);
    const int64_t halves = (2 * static_cast<int64_t>(p.n) + kAligned - 1) / kAligned * kAligned;
    auto *block = allocate_owned<real_T>(p, halves + 2 * static_cast<int64_t>(p.length));
    at.half_re = block;
    at.half_im = block + p.n;
    at.product_spectrum = block + halves;
  } else {
    auto *block = allocate_owned<creal_T>(p, 2 * static_cast<int64_t>(p.n) - 1 + p.length);
    at.chirp = block;
    at.spectrum = block + (2 * p.n - 1);
  }
  make_chirp_data(p, d, at);
}

}  // namespace wsj
