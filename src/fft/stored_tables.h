// The stored twiddle tables dv2, dv3 and dv4 (twiddle_tables_4096.cpp):
// those of the radix-2 length of the fixed transforms of the spectrum
// length, which Bluestein's algorithm needs.
#pragma once

#include <cstdint>

#include "fft/bluestein.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/fft.h"

namespace wsj {

inline constexpr int32_T kStoredTablesLength = 4096;
inline constexpr int32_T kStoredTableEntries = kStoredTablesLength / 2 + 1;
static_assert(kStoredTablesLength == bluestein_length(kSpectrumLength), "the fixed transforms' radix-2 length");

// Which stored tables a kernel is handed: the forward pair (dv2, dv3), the
// inverse pair (dv2, dv4), or other tables.  The address identifies them:
// the stored tables are constant, so the same address always holds the
// same values.
enum class StoredTables { kNone, kForward, kInverse };

inline StoredTables stored_tables_of(const real_T *costab, const real_T *sintab) {
  if (costab != dv2) return StoredTables::kNone;
  if (sintab == dv3) return StoredTables::kForward;
  if (sintab == dv4) return StoredTables::kInverse;
  return StoredTables::kNone;
}

}  // namespace wsj
