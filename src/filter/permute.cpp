// Row <-> column views of one 1501-sample signal.  Both layouts store the
// samples in the same order, so the permutations are plain copies that only
// change the recorded sizes.
#include <cstdint>

#include "runtime/growth.h"
#include "runtime/spectrum_length.h"
#include "wavelet_smooth_jni/filter.h"
#include "wavelet_smooth_jni/runtime.h"

namespace {
constexpr int32_T kLength = wsj::kSpectrumLength;
}  // namespace

extern "C" {

// The 1 x 1501 row as a 1501 x 1 column.
void permute(const real_T x[1501], real_T y[1501], int32_T y_size[2]) {
  y_size[0] = kLength;
  y_size[1] = 1;
  for (int32_T k = 0; k < kLength; ++k) y[k] = x[k];
}

// Undoes permute(order).  Order (2, 1) gives the 1 x 1501 row.  Every other
// order is taken as the identity: out takes the size of x, and as many
// samples are copied as that size holds, at most 1501 (none for a negative
// size), so neither x nor out is overrun.
void ipermute(const real_T x[1501], const int32_T x_size[2], const int32_T order[2],
              DynArray_real_T *out) {
  const int32_T old_numel = wsj::element_count_32(out->size, 2);
  int32_T count = kLength;
  if (order[0] == 2 && order[1] == 1) {
    out->size[0] = 1;
    out->size[1] = kLength;
  } else {
    out->size[0] = x_size[0];
    out->size[1] = x_size[1];
    const int64_t numel = wsj::element_count(x_size, 2);
    count = numel < kLength ? static_cast<int32_T>(numel) : kLength;
  }
  emxEnsureCapacity_real_T(out, old_numel);
  for (int32_T k = 0; k < count; ++k) out->data[k] = x[k];
}

}  // extern "C"
