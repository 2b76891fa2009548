// The pooled workspaces and their hand-out.
#include "fft/workspace.h"

#include <cstdlib>

#include "fft/heap.h"
#include "runtime/block_pool.h"

namespace wsj {

// Lends a transform two scratch buffers for the lifetime of a ScopedWorkspace: the constructor
// picks pool or heap by length, and the destructor tells from pooled_ which way to return them.
constexpr int32_T kPooledDoubles = split_capacity(kPooledLength);

struct PooledWorkspace {
  alignas(kSplitAlignment) real_T first[kPooledDoubles];
  alignas(kSplitAlignment) real_T second[kPooledDoubles];
};

namespace {

BlockPool<PooledWorkspace> pool;

}  // namespace

int64_t workspace_buffer_doubles(int32_T length) {
  const int64_t split = split_capacity(length);
  // Widening before the return keeps large lengths exact: 2^30 gives 2^31, one more than a 32-bit
  // int32_T holds.
  const int64_t complex = 2 * static_cast<int64_t>(length);
  return split > complex ? split : complex;
}

ScopedWorkspace::ScopedWorkspace(int32_T length) {
  // The bound is inclusive: 4096 takes a pooled block, 4097 goes to the heap and leaves pooled_
  // null.
  if (length <= kPooledLength) {
    pooled_ = pool.take();
    if (pooled_ == nullptr) std::abort();
    work_ = {pooled_->first, pooled_->second};
    return;
  }
  const int64_t doubles = workspace_buffer_doubles(length);
  work_ = {allocate_array<real_T>(doubles), allocate_array<real_T>(doubles)};
}

ScopedWorkspace::~ScopedWorkspace() {
  if (pooled_ != nullptr) {
    pool.give_back(pooled_);
    return;
  }
  std::free(work_.first);
  std::free(work_.second);
}

}  // namespace wsj
