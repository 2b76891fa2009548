// Heap blocks of the transform data (plans, chirps, workspaces beyond the
// pooled ones), 64-byte aligned (fft/vector_kernels.h: the split buffers'
// blocks then lie in one cache line each).  Allocation failure leaves the
// numeric code nothing sensible to do (it would write through a null
// pointer): the process ends instead, as with the dynamic arrays.  Freed
// with std::free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace wsj {

inline constexpr size_t kBlockAlignment = 64;

inline void *allocate_or_abort(size_t bytes) {
  void *block = nullptr;
  if (posix_memalign(&block, kBlockAlignment, bytes > 0 ? bytes : 1) != 0 || block == nullptr) std::abort();
  return block;
}

template <typename T>
T *allocate_array(int64_t count) {
  return static_cast<T *>(allocate_or_abort(sizeof(T) * static_cast<size_t>(count)));
}

}  // namespace wsj
