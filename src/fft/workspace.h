// Scratch workspaces of the transforms.
//
// Transforms up to kPooledLength take their workspace from a pool, kept for
// reuse (as many as transforms ever ran at once); a longer transform works
// in heap blocks of its own.
#pragma once

#include <cstdint>

#include "fft/vector_kernels.h"
#include "wavelet_smooth_jni/types.h"

namespace wsj {

inline constexpr int32_T kPooledLength = 4096;

// Two buffers, each a padded split buffer of the length (at least as large
// as `length` creal_T values).
struct Workspace {
  real_T *first;
  real_T *second;
};

struct PooledWorkspace;

// Doubles of each buffer of a workspace for a transform of `length`: a
// padded split buffer of the length, and never fewer than `length` creal_T
// values (the split form of a length below 4 takes none).
int64_t workspace_buffer_doubles(int32_T length);

// A workspace for a transform of `length`, held for the object's lifetime.
class ScopedWorkspace {
 public:
  explicit ScopedWorkspace(int32_T length);
  ~ScopedWorkspace();
  ScopedWorkspace(const ScopedWorkspace &) = delete;
  ScopedWorkspace &operator=(const ScopedWorkspace &) = delete;
  const Workspace &operator*() const { return work_; }
  const Workspace *operator->() const { return &work_; }

 private:
  Workspace work_{};
  PooledWorkspace *pooled_ = nullptr;
};

// A workspace's buffer as creal_T values (the scalar steps; the buffers are
// sized for the split form, which takes at least as much).
inline creal_T *complex_view(real_T *buffer) { return reinterpret_cast<creal_T *>(buffer); }

}  // namespace wsj
