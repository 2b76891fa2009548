// Probes of the Fourier transforms: their outputs depend on the platform's
// cos and sin (chirps, run-time tables) and on the exact butterfly order.
#include <vector>

#include "fingerprint.h"
#include "wavelet_smooth_jni/blocks.h"

namespace {

// Draws 2n doubles and pairs neighbours, so z[1] is values[2] + i values[3]; both parts lie in
// [-1, 1).
std::vector<creal_T> complex_input(std::size_t n, std::uint64_t seed) {
  const auto values = fingerprint::uniform(2 * n, seed);
  std::vector<creal_T> z(n);
  for (std::size_t i = 0; i < n; ++i) z[i] = {values[2 * i], values[2 * i + 1]};
  return z;
}

}  // namespace

WSJ_FINGERPRINT(fft_fixed_kernels) {
  const auto x = complex_input(4096, 31);
  std::vector<creal_T> y(4096);
  // The first two kernels get the same input and tables but are hashed separately. All three write
  // into y, so each result must be hashed before the next call.
  r2br_r2dit_trig_impl(x.data(), dv2, dv3, y.data());
  hash.values(y.data(), y.size());
  r2br_r2dit_trig(x.data(), dv2, dv3, y.data());
  hash.values(y.data(), y.size());
  b_r2br_r2dit_trig(x.data(), dv2, dv4, y.data());
  hash.values(y.data(), y.size());
}

WSJ_FINGERPRINT(fft_stored_tables) {
  // The 2049 entries per table are 4096 / 2 + 1, matching the 4096 points used with them above.
  // Hashing the tables themselves tells a changed table entry from a changed butterfly.
  hash.values(dv2, 2049);
  hash.values(dv3, 2049);
  hash.values(dv4, 2049);
}

WSJ_FINGERPRINT(fft_1501_chirps) {
  // A Bluestein chirp for N points covers the lags -(N - 1) to N - 1, hence 2N - 1 entries: 3001
  // for 1501 samples.
  std::vector<creal_T> w(2 * fingerprint::kSamples - 1);
  bluestein_setup_impl(w.data());
  hash.values(w.data(), w.size());
  bluesteinSetup(w.data());
  hash.values(w.data(), w.size());
}

WSJ_FINGERPRINT(fft_1501_transforms) {
  std::vector<creal_T> y(fingerprint::kSamples), back(fingerprint::kSamples);
  fft(dv0, y.data());
  hash.values(y.data(), y.size());
  fft(dv1, y.data());
  hash.values(y.data(), y.size());
  const auto x = fingerprint::uniform(fingerprint::kSamples, 32);
  b_fft(x.data(), y.data());
  hash.values(y.data(), y.size());
  // Inverts the spectrum b_fft has just left in y, so this digest also depends on the forward
  // transform. The second ifft below takes random complex input without the conjugate symmetry of
  // a real signal's spectrum.
  ifft(y.data(), back.data());
  hash.values(back.data(), back.size());
  const auto spectrum = complex_input(fingerprint::kSamples, 33);
  ifft(spectrum.data(), back.data());
  hash.values(back.data(), back.size());
}

WSJ_FINGERPRINT(fft_run_time_tables_and_kernels) {
  for (int32_T length : {1, 2, 4, 8, 16, 256, 2048, 8192}) {
    DynArray_real_T *cosine = nullptr, *sine = nullptr, *inverse_sine = nullptr;
    emxInit_real_T(&cosine, 2);
    emxInit_real_T(&sine, 2);
    emxInit_real_T(&inverse_sine, 2);
    make_twiddle_tables(length, false, cosine, sine, inverse_sine);
    // The cosine table's length is used for all three tables, which therefore must be equally
    // long.
    const int32_T entries = cosine->size[1];
    hash.value(entries);
    hash.values(cosine->data, entries);
    hash.values(sine->data, entries);
    hash.values(inverse_sine->data + 1, entries - 1);  // entry 0 is never read

    DynArray_creal_T *x = nullptr, *y = nullptr;
    emxInit_creal_T1(&x, 1);
    emxInit_creal_T1(&y, 1);
    const auto input = complex_input(static_cast<std::size_t>(length), 34);
    // The size is set before the capacity call, which is given no other hint of the length wanted;
    // only then may data be filled.
    x->size[0] = length;
    emxEnsureCapacity_creal_T1(x, 0);
    for (int32_T i = 0; i < length; ++i) x->data[i] = input[i];
    radix2_fft_dyn(x, length, cosine, sine, y);
    hash.values(y->data, length);
    // The inverse kernel starts from x again, not from the forward result, so the two kernels are
    // probed independently. y is overwritten, hence the hash in between.
    radix2_ifft_dyn(x, length, cosine, inverse_sine, y);
    hash.values(y->data, length);

    emxFree_creal_T(&x);
    emxFree_creal_T(&y);
    emxFree_real_T(&cosine);
    emxFree_real_T(&sine);
    emxFree_real_T(&inverse_sine);
  }
}

namespace {

// The dimensions go into the hash before the data, so a 1 by 7 and a 7 by 1 result with equal
// elements differ. A zero dimension makes count 0, and then no element is read.
void hash_array(fingerprint::Hasher &hash, const DynArray_creal_T *y) {
  int32_T count = 1;
  for (int32_T d = 0; d < y->numDims; ++d) {
    hash.value(y->size[d]);
    count *= y->size[d];
  }
  hash.values(y->data, static_cast<std::size_t>(count));
}

}  // namespace

// Powers of two (radix-2 route) and other lengths (Bluestein route).
constexpr int32_T kProbeLengths[] = {1, 2, 3, 7, 8, 12, 16, 100, 256, 1000, 1024, fingerprint::kSamples};

WSJ_FINGERPRINT(fft_run_time_transforms) {
  for (int32_T n : kProbeLengths) {
    DynArray_real_T *x = nullptr;
    DynArray_creal_T *spectrum = nullptr, *back = nullptr;
    emxInit_real_T(&x, 2);
    emxInit_creal_T(&spectrum, 2);
    emxInit_creal_T(&back, 2);
    const auto input = fingerprint::uniform(static_cast<std::size_t>(n), 35);
    x->size[0] = 1;
    x->size[1] = n;
    emxEnsureCapacity_real_T(x, 0);
    for (int32_T i = 0; i < n; ++i) x->data[i] = input[i];
    e_fft(x, spectrum);
    hash_array(hash, spectrum);
    // Unlike the kernel probe above, this is a round trip: b_ifft reads the spectrum that e_fft
    // produced.
    b_ifft(spectrum, back);
    hash_array(hash, back);
    emxFree_real_T(&x);
    emxFree_creal_T(&spectrum);
    emxFree_creal_T(&back);
  }
}

WSJ_FINGERPRINT(fft_run_time_filter_transforms) {
  std::vector<creal_T> buffer(fingerprint::kSamples);
  for (int32_T n : kProbeLengths) {
    DynArray_creal_T *y = nullptr;
    emxInit_creal_T(&y, 2);
    h_fft(n, y);
    hash_array(hash, y);
    j_fft(n, y);
    hash_array(hash, y);
    emxFree_creal_T(&y);
    int32_T size[2] = {0, 0};
    c_fft(dv0, n, buffer.data(), size);
    hash.values(size, 2);
    // Only the size[1] elements reported by c_fft are hashed. The buffer holds kSamples elements,
    // which is also the largest probe length; a longer one would need a larger buffer.
    hash.values(buffer.data(), static_cast<std::size_t>(size[1]));
  }
}

WSJ_FINGERPRINT(fft_run_time_chirps) {
  for (int32_T n : kProbeLengths) {
    DynArray_creal_T *w = nullptr;
    emxInit_creal_T1(&w, 1);
    // Both setups write to the same w, so the first chirp is hashed, shape included, before the
    // second replaces it.
    b_bluesteinSetup(n, w);
    hash_array(hash, w);
    c_bluesteinSetup(n, w);
    hash_array(hash, w);
    emxFree_creal_T(&w);
  }
}
