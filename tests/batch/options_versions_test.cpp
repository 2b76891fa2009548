// The batch options across versions: a program built against an older
// header passes the older, shorter struct, so the calls of 1.1 read no field
// beyond 1.1's struct.  The struct is put at the very end of a page whose
// next page may not be read (a read past it stops the program), and the
// results must be those of the same options in a whole struct; a field of a
// later version set in a whole struct changes nothing in those calls.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "at_page_end.h"
#include "same_bits.h"
#include "synthetic_spectrum.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;
constexpr int64_t kCount = 3;
constexpr int64_t kN = RAMAN_DENOISE_SAMPLES;

// The struct as 1.1 had it: every field before edges.
constexpr std::size_t kBytesOf1_1 = offsetof(raman_denoise_batch_options, edges);

Vector spectra() {
  Vector in;
  for (std::uint64_t seed = 1; seed <= kCount; ++seed) {
    const Vector one = synthetic::make(seed, 0.5 + static_cast<double>(seed)).noisy;
    in.insert(in.end(), one.begin(), one.end());
  }
  in[kN + 700] += 5000.0;  // a spike, so that despiking has work
  return in;
}

// A call of 1.1 on kCount spectra with the given options.
using Call = int (*)(const Vector &in, const raman_denoise_batch_options *options, Vector &out);

int batch(const Vector &in, const raman_denoise_batch_options *options, Vector &out) {
  return raman_denoise_batch(in.data(), kCount, out.data(), nullptr, options, nullptr);
}

int batch_with_report(const Vector &in, const raman_denoise_batch_options *options, Vector &out) {
  raman_denoise_report reports[kCount];
  return raman_denoise_batch_with_report(in.data(), kCount, out.data(), nullptr, options, reports, nullptr,
                                         nullptr);
}

int any_length_batch(const Vector &in, const raman_denoise_batch_options *options, Vector &out) {
  // 1500 samples per spectrum: the any-length path proper.
  return raman_denoise_any_length_batch(in.data(), nullptr, kN - 1, kCount, out.data(), options, nullptr);
}

struct Case {
  const char *name;
  Call call;
  int despike;  // the any-length batch of 1.1 does not despike
};

const Case kCalls[] = {
    {"raman_denoise_batch", batch, RAMAN_DENOISE_DESPIKE_ALONE},
    {"raman_denoise_batch_with_report", batch_with_report, RAMAN_DENOISE_DESPIKE_SEQUENCE},
    {"raman_denoise_any_length_batch", any_length_batch, RAMAN_DENOISE_DESPIKE_OFF},
};

raman_denoise_batch_options options_of(int despike) {
  raman_denoise_batch_options options{};
  options.threads = 2;
  options.despike = despike;
  options.narrowest_band = despike == RAMAN_DENOISE_DESPIKE_OFF ? 0.0 : 3.0;
  return options;
}

TEST(BatchOptionsOf1_1, ReadNoFurtherThan1_1sStruct) {
  const Vector in = spectra();
  for (const Case &c : kCalls) {
    const raman_denoise_batch_options whole = options_of(c.despike);
    AtPageEnd<unsigned char> short_struct(kBytesOf1_1);
    ASSERT_MAPPED(short_struct);
    std::memcpy(short_struct.data(), &whole, kBytesOf1_1);
    Vector expected(in.size()), got(in.size());
    ASSERT_EQ(c.call(in, &whole, expected), RAMAN_DENOISE_OK) << c.name;
    ASSERT_EQ(c.call(in, reinterpret_cast<const raman_denoise_batch_options *>(short_struct.data()), got),
              RAMAN_DENOISE_OK)
        << c.name;
    EXPECT_TRUE(same_bits(got.data(), expected.data(), got.size())) << c.name;
  }
}

TEST(BatchOptionsOf1_1, FieldsOfLaterVersionsChangeNothing) {
  const Vector in = spectra();
  for (const Case &c : kCalls) {
    const raman_denoise_batch_options plain = options_of(c.despike);
    for (const int edges : {static_cast<int>(RAMAN_DENOISE_EDGES_MIRRORED), 12345}) {
      raman_denoise_batch_options later = plain;
      later.edges = edges;
      Vector expected(in.size()), got(in.size());
      ASSERT_EQ(c.call(in, &plain, expected), RAMAN_DENOISE_OK) << c.name;
      ASSERT_EQ(c.call(in, &later, got), RAMAN_DENOISE_OK) << c.name << ", edges " << edges;
      EXPECT_TRUE(same_bits(got.data(), expected.data(), got.size()))
          << c.name << ", edges " << edges;
    }
  }
}

}  // namespace
