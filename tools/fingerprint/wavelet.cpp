// Probes of the wavelet transforms, the denoiser and the soft threshold:
// every coefficient goes through the Fourier transforms and their tables.
#include <vector>

#include "fingerprint.h"
#include "wavelet_smooth_jni/blocks.h"

// The inverse is fed the forward transform's own coefficients, not a fixed set, so a change in
// modwt can show in both hashed arrays.
WSJ_FINGERPRINT(wavelet_modwt_imodwt) {
  const auto x = fingerprint::uniform(fingerprint::kSamples, 41);
  std::vector<double> w(11 * fingerprint::kSamples), rebuilt(fingerprint::kSamples);
  modwt(x.data(), w.data());
  hash.values(w.data(), w.size());
  imodwt(w.data(), rebuilt.data());
  hash.values(rebuilt.data(), rebuilt.size());
}

WSJ_FINGERPRINT(wavelet_b_modwt_b_imodwt) {
  const auto x = fingerprint::uniform(fingerprint::kSamples, 42);
  std::vector<double> w(5 * fingerprint::kSamples), rebuilt(fingerprint::kSamples);
  b_modwt(x.data(), w.data());
  hash.values(w.data(), w.size());
  b_imodwt(w.data(), rebuilt.data());
  hash.values(rebuilt.data(), rebuilt.size());
}

WSJ_FINGERPRINT(wavelet_wden) {
  auto x = fingerprint::uniform(fingerprint::kSamples, 43);
  // Steps for the denoiser to keep: samples 0 to 19, 300 to 319 and so on sit at 2.0, the rest at
  // 0.5, under noise scaled to a tenth.
  for (std::size_t n = 0; n < x.size(); ++n) x[n] = 0.1 * x[n] + (n % 300 < 20 ? 2.0 : 0.5);
  std::vector<double> xd(fingerprint::kSamples);
  wden(x.data(), xd.data());
  hash.values(xd.data(), xd.size());
}

WSJ_FINGERPRINT(wavelet_wthresh) {
  auto x = fingerprint::uniform(fingerprint::kSamples, 44);
  x[0] = -0.0;
  x[1] = 0.0;
  wthresh(x.data(), 0.3);
  hash.values(x.data(), x.size());
  const int32_T size[2] = {1, 700};
  // Works in place on samples 100 to 799, which wthresh has already shrunk: there 0.5 became 0.2
  // and now becomes 0.15. The hash below takes the whole of x, so the samples outside that range
  // count too.
  b_wthresh(x.data() + 100, size, 0.05);
  hash.values(x.data(), x.size());
}

// Run-time lengths: the periodic extension (1, 3), a power of two (8), a
// Bluestein length (1000) and the full spectrum.
WSJ_FINGERPRINT(wavelet_c_modwt_c_imodwt) {
  for (const int n : {1, 3, 8, 1000, fingerprint::kSamples}) {
    auto x = fingerprint::uniform(static_cast<std::size_t>(n), 45 + n);
    int32_T x_size[2] = {1, n};
    // The descriptor points at x and x_size without copying them, so both must outlive the call.
    const DynArray_real_T signal{x.data(), x_size, n, 2, false};
    std::vector<double> w(5 * static_cast<std::size_t>(n));
    int32_T w_size[2];
    c_modwt(&signal, w.data(), w_size);
    hash.values(w_size, 2);
    hash.values(w.data(), w.size());
    // w_size is the shape c_modwt reported, so this must follow that call; for n = 3 the buffer
    // holds 15 values.
    const DynArray_real_T coefficients{w.data(), w_size, 5 * n, 2, false};
    std::vector<double> rebuilt(static_cast<std::size_t>(n));
    int32_T rebuilt_size[2];
    c_imodwt(&coefficients, rebuilt.data(), rebuilt_size);
    hash.values(rebuilt_size, 2);
    hash.values(rebuilt.data(), rebuilt.size());
  }
}
