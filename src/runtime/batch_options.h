// The batch options a call reads.
//
// raman_denoise_batch_options grows at the end from version to version,
// and a program built against an older header passes the older, shorter
// struct.  So a call reads only the fields that existed when the call was
// added: the calls of 1.1 (raman_denoise_batch, _batch_with_report,
// raman_denoise_any_length_batch) read up to narrowest_band, never edges;
// the calls added in 1.2 read the whole struct.  Whatever a call does not
// read counts as zero, the default.
#pragma once

#include <cstddef>
#include <cstring>

#include "wavelet_smooth_jni/batch.h"

namespace wsj {

// The bytes of the struct as 1.1 had it: every field before edges.
inline constexpr std::size_t kBatchOptionsBytesOf1_1 = offsetof(raman_denoise_batch_options, edges);

// The options of a call that 1.1 had: its fields copied, the later ones
// zero (NULL gives the defaults).
inline raman_denoise_batch_options batch_options_of_1_1(const raman_denoise_batch_options *given) {
  raman_denoise_batch_options chosen{};
  if (given != nullptr) std::memcpy(&chosen, given, kBatchOptionsBytesOf1_1);
  return chosen;
}

// The options of a call added in 1.2: the whole struct (NULL gives the
// defaults).
inline raman_denoise_batch_options batch_options_of_1_2(const raman_denoise_batch_options *given) {
  return given != nullptr ? *given : raman_denoise_batch_options{};
}

}  // namespace wsj
