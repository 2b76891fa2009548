// Discrete Fourier transforms of length 1501 by Bluestein's algorithm.
//
// With n*k = (n^2 + k^2 - (k - n)^2) / 2 the transform becomes a linear
// convolution of the chirp-weighted input with the chirp, done with 4096-point
// radix-2 FFTs (4096 is the smallest power of two not below 2*1501 - 1).
// Each transform owns one set of static work storage and is therefore not
// re-entrant; nothing is allocated.
#include "fft/bluestein.h"
#include "wavelet_smooth_jni/fft.h"

namespace {

constexpr int32_T kLength = 1501;
constexpr int32_T kCentre = kLength - 1;
constexpr int32_T kChirpLength = 2 * kLength - 1;
constexpr int32_T kPadded = 4096;

// Scratch of one transform: the chirp, the spectra of the weighted input (A,
// reused for the convolution) and of the chirp (B), and their product.
struct Workspace {
  creal_T chirp[kChirpLength];
  creal_T a[kPadded];
  creal_T b[kPadded];
  creal_T product[kPadded];
};

// Weighted input: y[k] = conj(w[centre + k]) * x[k] for the count real
// inputs, zero beyond.
void weigh_real(const real_T *x, int32_T count, const creal_T *chirp, creal_T y[kLength]) {
  for (int32_T k = 0; k < count; ++k) {
    const creal_T &w = chirp[kCentre + k];
    y[k] = {w.re * x[k], -(w.im * x[k])};
  }
  for (int32_T k = count; k < kLength; ++k) y[k] = {0.0, 0.0};
}

void weigh_complex(const creal_T x[kLength], const creal_T *chirp, creal_T y[kLength]) {
  for (int32_T k = 0; k < kLength; ++k) {
    const creal_T &w = chirp[kCentre + k];
    const creal_T v = x[k];
    y[k] = {w.re * v.re + w.im * v.im, w.re * v.im - w.im * v.re};
  }
}

// Convolution and output weighting.  On entry y holds the weighted input and
// work.chirp the chirp; on return y[k] = conj(w[centre + k]) * (y * w)[centre + k].
void convolve_with_chirp(Workspace &work, creal_T y[kLength]) {
  // Spectra of the weighted input and of the chirp, both zero-padded.
  r2br_r2dit_trig_impl(y, dv2, dv3, work.a);
  r2br_r2dit_trig(work.chirp, dv2, dv3, work.b);
  // Pointwise product of the spectra.
  for (int32_T j = 0; j < kPadded; ++j) {
    const creal_T &a = work.a[j];
    const creal_T &b = work.b[j];
    work.product[j] = {a.re * b.re - a.im * b.im, b.re * a.im + a.re * b.im};
  }
  // Back to the convolution; its circular wrap reaches only A[0..404],
  // below the samples read here.
  b_r2br_r2dit_trig(work.product, dv2, dv4, work.a);
  for (int32_T k = 0; k < kLength; ++k) {
    const creal_T &w = work.chirp[kCentre + k];
    const creal_T &a = work.a[kCentre + k];
    y[k] = {w.re * a.re + w.im * a.im, a.im * w.re - w.im * a.re};
  }
}

}  // namespace

extern "C" {

void fft(const real_T x[8], creal_T y[1501]) {
  static Workspace work;
  bluestein_setup_impl(work.chirp);
  weigh_real(x, 8, work.chirp, y);
  convolve_with_chirp(work, y);
}

void b_fft(const real_T x[1501], creal_T y[1501]) {
  static Workspace work;
  bluestein_setup_impl(work.chirp);
  weigh_real(x, kLength, work.chirp, y);
  convolve_with_chirp(work, y);
}

void ifft(const creal_T x[1501], creal_T y[1501]) {
  static Workspace work;
  bluesteinSetup(work.chirp);
  weigh_complex(x, work.chirp, y);
  convolve_with_chirp(work, y);
  for (int32_T k = 0; k < kLength; ++k) y[k] = wsj::divide_keeping_positive_zero(y[k], kLength);
}

}  // extern "C"
