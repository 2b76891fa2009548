// Fingerprints of exact output bits.
//
// A probe feeds fixed deterministic inputs to exported functions and hashes
// every output byte; main() prints one "name hash" line per probe, sorted by
// name.  Two builds agree bit for bit exactly when their listings are equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wavelet_smooth_jni/types.h"

namespace fingerprint {

// Samples of one spectrum.
inline constexpr int kSamples = RAMAN_DENOISE_SAMPLES;

// 64-bit FNV-1a over raw bytes.
class Hasher {
 public:
  void bytes(const void *data, std::size_t count) {
    const auto *p = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < count; ++i) {
      state_ ^= p[i];
      state_ *= 0x100000001b3ULL;
    }
  }
  template <typename T>
  void values(const T *data, std::size_t count) { bytes(data, sizeof(T) * count); }
  template <typename T>
  void value(const T &v) { bytes(&v, sizeof(T)); }
  std::uint64_t digest() const { return state_; }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

using Probe = void (*)(Hasher &);

struct Registration {
  Registration(const char *name, Probe probe);
};

// Deterministic doubles in [-1, 1), built from integer bits only, so the
// inputs are identical on every platform.
std::vector<double> uniform(std::size_t count, std::uint64_t seed);

}  // namespace fingerprint

#define WSJ_FINGERPRINT(name)                                                    \
  static void fingerprint_##name(fingerprint::Hasher &);                         \
  static const fingerprint::Registration registration_##name(#name,             \
                                                             fingerprint_##name); \
  static void fingerprint_##name(fingerprint::Hasher &hash)
