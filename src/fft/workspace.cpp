// The static workspaces and their hand-out.
#include "fft/workspace.h"

#include <atomic>
#include <cstdlib>

#include "fft/heap.h"

namespace wsj {
namespace {

constexpr int32_T kPooledDoubles = split_capacity(kPooledLength);
constexpr int32_T kPooledWorkspaces = 2;

struct PooledWorkspace {
  real_T first[kPooledDoubles];
  real_T second[kPooledDoubles];
};
PooledWorkspace pool[kPooledWorkspaces];
std::atomic<bool> pool_taken[kPooledWorkspaces];

// Doubles of each buffer of a workspace of its own: a padded split buffer
// of the length, and never fewer than `length` creal_T values (the split
// form of a length below 4 takes none).
int64_t buffer_doubles(int32_T length) {
  const int64_t split = split_capacity(length);
  const int64_t complex = 2 * static_cast<int64_t>(length);
  return split > complex ? split : complex;
}

}  // namespace

ScopedWorkspace::ScopedWorkspace(int32_T length) {
  if (length <= kPooledLength) {
    for (int32_T i = 0; i < kPooledWorkspaces; ++i) {
      if (!pool_taken[i].exchange(true, std::memory_order_acquire)) {
        pooled_ = i;
        work_ = {pool[i].first, pool[i].second};
        return;
      }
    }
  }
  const int64_t doubles = buffer_doubles(length);
  work_ = {allocate_array<real_T>(doubles), allocate_array<real_T>(doubles)};
}

ScopedWorkspace::~ScopedWorkspace() {
  if (pooled_ >= 0) {
    pool_taken[pooled_].store(false, std::memory_order_release);
    return;
  }
  std::free(work_.first);
  std::free(work_.second);
}

}  // namespace wsj
